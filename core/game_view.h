// What the window shows of the time attack, worked out from its state.
#pragma once

#include <string>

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
    std::string label6Text;     // the score
    bool mTimeAEnabled = true;  // the menu item that starts an attack
    std::string tCaption;       // the menu item that shows the best time
};

AttackView ViewOfAttack(const TimeAttack& attack);

}  // namespace corvil
