// What the window shows of the game: the board, the time attack worked out from its state, and
// the words a listener needs.
#pragma once

#include <optional>
#include <string>

#include "core/board.h"
#include "core/colour.h"
#include "core/scene.h"
#include "core/time_attack.h"

namespace corvil {

struct Game;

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

// The scene a listener knows now, with the keyboard's cursor when it is drawn.
Scene SceneOf(const Game& game, std::optional<int> cursorSlot = std::nullopt);

struct GameView {
    const Board& board;  // the texts, the slot records and every tile's corner
    AttackView attack;
    bool timer1Running;           // whether the 100 ms timer should tick now
    std::optional<int> heldTile;  // a tile in a drag follows the pointer, not the board
    TileLock tileLock;            // why the tiles do not move, if they do not
};

}  // namespace corvil
