// Everything the main window holds for the run: the board, the time attack, and the hooks
// through which the core waits for the player or stores a record.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/board.h"
#include "core/numeric_text.h"
#include "core/random_source.h"
#include "core/texts.h"

namespace corvil {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kCountdownColour{0, 0, 255};
inline constexpr Rgb kClockColour{0, 0, 0};
inline constexpr std::int32_t kNoBestTime = 10000;  // in tenths: no best time is stored
inline constexpr std::int32_t kTimeLimit = 10000;   // in tenths: the clock stops at 1000.0 s
inline constexpr int kAttackAnswers = 3;

// The score label's text outside an attack: the count followed by "問正解".
inline std::string ScoreText(std::int32_t count) {
    return NumberText(count) + std::string(text::kCorrectSuffix);
}

// The time attack's state, and what the window shows of it (each field names its control).
struct TimeAttack {
    float ta = 0;  // the clock in tenths of a second: -30 at the start, 0 when it starts running
    std::int32_t mCount = 0;  // correct answers
    std::string st;           // "" or "timeover"; the tiles are locked while it is "timeover"
    std::int32_t maxTime = kNoBestTime;  // the best time in tenths
    bool timer1Enabled = false;          // the one sign that an attack is running

    std::string label5Text;  // countdown digit or clock
    Rgb label5Colour = kClockColour;
    bool label5Visible = true;
    std::string label6Text = ScoreText(0);
    bool mTimeAEnabled = true;  // the menu item that starts an attack
    std::string tCaption;       // the menu item that shows the best time
};

// What the core needs from the window. Each defaults to doing nothing.
struct GameHooks {
    // Shows a modal message and returns once the player has dismissed it.
    std::function<void(const std::string& message)> showMessage = [](const std::string&) {};
    // Stores a new best time, the text of a count of tenths, in the settings file.
    std::function<void(const std::string& tenths)> storeBestTime = [](const std::string&) {};
    // Enables or disables the buttons "チェック" and the hidden next button.
    std::function<void(bool enabled)> setCheckButtonsEnabled = [](bool) {};
};

struct Game {
    explicit Game(RandomSource& randomSource) : random(randomSource) {}

    Board board;
    TimeAttack attack;
    RandomSource& random;
    GameHooks hooks;
};

}  // namespace corvil
