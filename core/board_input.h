// What each press and key of the player's means, whatever window delivers it: the keyboard's
// slot cursor, the tile a click has chosen, a finger's hold, and the session's operation each
// one calls. It holds the session; the session knows nothing of it.
#pragma once

#include <functional>
#include <optional>

#include "core/game_session.h"
#include "core/game_view.h"
#include "core/refusal.h"
#include "core/tile_placement.h"
#include "core/zoom.h"

namespace corvil {

// The control that takes the keyboard's focus after an input: a slot's frame or a tile.
struct FocusTarget {
    enum class Kind { Slot, Tile };
    Kind kind = Kind::Slot;
    int index = 0;
    bool operator==(const FocusTarget&) const = default;
};

// What the window shows of play without a drag.
struct InputView {
    int cursorSlot = 0;                // the slot the keyboard's cursor stands on
    bool cursorShown = false;          // drawn once a key has been used, hidden again by a press
    std::optional<int> chosenTile;     // the tile a click has chosen, marked
    std::optional<FocusTarget> focus;  // where the last input moved the focus, if it did
};

// The keys of the game. The window decides which of its keys is which.
enum class GameKey {
    Left,
    Right,
    Up,
    Down,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Clear,   // sends the cursor slot's tile home
    Check,   // "チェック"
    Cancel,  // lets the chosen tile go
    Menu,    // opens the popup menu at the focus
    // Draw the windows a zoom step larger or smaller, or at the layout's own size.
    ZoomIn,
    ZoomOut,
    ZoomReset,
    // For a screen reader: each has its words said, and changes nothing on the screen.
    ReadEquation,   // the cursor's equation, whole
    ReadEquations,  // the five equations, in the order they stand on the screen
    ReadStatus,     // the clock and the score
    // For a player who is stuck, and for second thoughts.
    Hint,  // one more tile into its slot, or one placed tile home
    Undo,  // takes the last tile move back
    Redo,  // makes the last move taken back again
    // A puzzle shared by its code.
    CopyPuzzle,   // the puzzle on screen to the clipboard, as its code and its equations
    PastePuzzle,  // deals the puzzle whose code is on the clipboard
    Help,  // the window that lists every key and what it does
};

constexpr GameKey DigitKey(int digit) {
    return static_cast<GameKey>(static_cast<int>(GameKey::Digit0) + digit);
}

// The digit of a digit key; nothing for any other key.
std::optional<int> KeyDigit(GameKey key);

// What a press came down on.
enum class PressTarget {
    Tile,     // a tile, Press::tile
    Clock,    // the clock label, which opens the menu as the window does
    Button,   // the check or the next button, which clicks by itself with the left button
    Control,  // any other control: a slot's frame, a label
    Window,   // the window itself, between the controls
};

struct Press {
    PressTarget target = PressTarget::Window;
    int tile = 0;
    int button = 0;  // kLeftButton, kRightButton, kMiddleButton or 0
    // In twips: from the corner of the tile's drawing area for a press on a tile, from the
    // client area's corner for any other.
    float x = 0;
    float y = 0;
    bool byFinger = false;
};

// How a drag ended: the tile was moved, or the pointer came up where it went down (a click),
// or a finger held still until the hold ended the drag with the tile back where it was.
enum class DragOutcome { Moved, Clicked, Held };

// How long a finger holds still before the hold counts as a right press.
inline constexpr int kTouchHoldMs = 500;

struct TileDrag {
    DragOutcome outcome = DragOutcome::Moved;
    TileCorner corner;  // where the tile's corner stood at the release, in client twips
};

// Lets the player drag the tile until the release, as DragTileHook; provided by the window.
using TileDragHook = std::function<TileDrag(int tile)>;

// Where the window opens the popup menu.
enum class MenuPlace {
    Pointer,  // where the pointer stands
    Press,    // where the press on the tile came down
    Hold,     // where the finger's hold began
    Focus,    // on the control that has the focus
};

// What an input did, beyond what the view shows.
struct InputOutcome {
    bool handled = true;  // false: not the game's; the window passes it on
    Refusal refusal = Refusal::None;
    std::optional<MenuPlace> openMenu;  // the window opens the menu there, now
    bool watchHold = false;             // a finger that stays down kTouchHoldMs is a hold
    std::optional<ZoomChange> zoom;     // the window draws itself at another zoom, now
    bool openHelp = false;              // the window opens the list of keys
};

class BoardInput {
  public:
    explicit BoardInput(GameSession& session) : session_(session) {}
    BoardInput(const BoardInput&) = delete;
    BoardInput& operator=(const BoardInput&) = delete;

    InputOutcome Key(GameKey key);
    // One press from its start to its release: a press on a tile lasts through its drag.
    InputOutcome PressAt(const Press& press, const TileDragHook& dragTile);
    // A finger still down where its press began, `lastedMs` after it: a hold opens the menu.
    InputOutcome HoldLasted(int lastedMs);
    // The finger moved away or was lifted: no hold.
    void EndHold();

    InputView View() const;
    GameSession& session() const { return session_; }

  private:
    // The session's scene with the cursor, while it is drawn.
    Scene CurrentScene() const;
    InputOutcome MoveCursor(GameKey key);
    static InputOutcome Zoom(ZoomChange change);
    InputOutcome ShowCursorAfter(Refusal refusal);
    InputOutcome PressTile(const Press& press, const TileDragHook& dragTile);
    // A click that did not move the tile: chooses it, or puts the chosen one where it stands.
    Refusal ClickTile(int tile);
    // A left press anywhere but on a tile: puts the chosen tile into the slot there, if any.
    Refusal ClickAt(float x, float y);
    InputOutcome OpenMenu(MenuPlace place);
    InputOutcome WatchHold();

    GameSession& session_;
    int cursorSlot_ = 0;
    bool cursorShown_ = false;
    std::optional<int> chosenTile_;
    std::optional<FocusTarget> focus_;
    bool holdWatched_ = false;
};

}  // namespace corvil
