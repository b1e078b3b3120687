// The game's state for the run: the board and the time attack, with the random source that deals
// the puzzles and the hooks through which the core waits for the player, stores a record or
// reports the course of an attack.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/board.h"
#include "core/random_source.h"
#include "core/time_attack.h"

namespace corvil {

// What the core needs from the window. Each defaults to doing nothing.
struct GameHooks {
    // Shows a modal message and returns once the player has dismissed it.
    std::function<void(const std::string& message)> showMessage = [](const std::string&) {};
    // At an attack won in `tenths`: stores it as the best time where it beats the one stored, in
    // one write with the reading of that one, and gives the best time stored before, in tenths
    // (kNoBestTime when none).
    std::function<std::int32_t(std::int32_t tenths)> keepBestTime = [](std::int32_t) {
        return kNoBestTime;
    };
    // Enables or disables the buttons "チェック" and the hidden next button.
    std::function<void(bool enabled)> setCheckButtonsEnabled = [](bool) {};
    // Told of each step of a running attack, before any message about it is shown.
    std::function<void(const AttackEvent& event)> reportAttack = [](const AttackEvent&) {};
    // Puts a text on the clipboard, and gives the clipboard's text ("" when it holds none).
    std::function<void(const std::string& text)> copyText = [](const std::string&) {};
    std::function<std::string()> clipboardText = [] { return std::string(); };
    // At the end of a daily attack, won or timed out, once reported: shows the end's message
    // (the history says whether it is the day's result, and the streak) and returns once the
    // player has dismissed it.
    std::function<void(const AttackEvent& end)> showDailyEnd = [](const AttackEvent&) {};
};

struct Game {
    explicit Game(RandomSource& randomSource) : random(randomSource) {}

    Board board;
    TimeAttack attack;
    RandomSource& random;
    GameHooks hooks;
};

}  // namespace corvil
