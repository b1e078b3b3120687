// Why an operation the player started did nothing: the window may tell the player (a beep for
// locked tiles, say), and a screen reader may say so.
#pragma once

namespace corvil {

enum class Refusal {
    None,            // the operation ran
    TileHeld,        // a tile is held in a drag
    MessageWaiting,  // a message waits for the player
    MenuOpen,        // the popup menu is open
    TilesLocked,     // in an attack's countdown, and after an attack until the next one starts
    AttackRunning,   // a time attack runs: its times stay the player's own, without hints
    Unavailable,     // the operation has nothing to act on, or is switched off now
    BadCode,         // the text given holds no good puzzle code
};

}  // namespace corvil
