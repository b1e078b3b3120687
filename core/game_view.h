// What the window shows of the game: the board, the time attack worked out from its state, and
// the marks of play without a drag.
#pragma once

#include <optional>
#include <string>

#include "core/board.h"

#include "core/colour.h"
#include "core/time_attack.h"

namespace corvil {

inline constexpr Rgb kCountdownColour{0, 0, 255};
inline constexpr Rgb kClockColour{0, 0, 0};

// Each field names the control that shows it.
struct AttackView {
    std::string label5Text;  // countdown digit or clock
    Rgb label5Colour = kClockColour;
    bool label5Visible = true;
    std::string label6Text;       // the score
    bool mTimeAEnabled = true;    // the menu item that starts an attack
    std::string tCaption;         // the menu item that shows the best time
    std::string tAccessibleName;  // what a screen reader says of it: "最速: 41.2秒"
};

AttackView ViewOfAttack(const TimeAttack& attack);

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

struct GameView {
    const Board& board;  // the texts, the slot records and every tile's corner
    AttackView attack;
    bool timer1Running;           // whether the 100 ms timer should tick now
    std::optional<int> heldTile;  // a tile in a drag follows the pointer, not the board
    InputView input;
};

}  // namespace corvil
