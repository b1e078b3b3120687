// What the window shows, as far as a listener needs it: plain values, from which the words for a
// screen reader are made.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/board.h"
#include "core/time_attack.h"

namespace corvil {

struct Scene {
    std::array<std::optional<int>, kSlotCount> slotTile{};  // the tile standing in each slot
    std::array<std::string, kEquationCount> opText{};
    std::array<std::string, kEquationCount> resultText{};
    bool solved = false;  // whether "チェック" would accept the board
    std::string score;    // the score label
    std::string clock;    // the clock label: a countdown digit or seconds
    bool clockShown = true;
    bool countingDown = false;
    bool attackRunning = false;
    std::string dailyDate;  // the date of the daily attack under way or ended last, else ""
    TileLock lock = TileLock::Free;  // whether the tiles stay where they are, and until when
    std::optional<int> cursorSlot;   // the keyboard's slot cursor, while it is drawn
};

}  // namespace corvil
