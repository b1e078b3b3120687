// The zoom keys and the zoom wheel, as every window of the game reads them.
#pragma once

#include <optional>

#include "core/zoom.h"

class QKeyEvent;
class QWheelEvent;

namespace corvil {

// Ctrl with "+" (or "=", the same key unshifted), "-" or "0", on the main keys or the keypad.
std::optional<ZoomChange> ZoomKeyChange(const QKeyEvent& event);

// Ctrl with the mouse wheel: a whole notch is one step, however finely the wheel or a touchpad
// sends its parts.
class ZoomWheel {
  public:
    // Whether `event` turns the zoom (Ctrl held); `steps` is then told of each whole notch it
    // completes, In or Out.
    template <typename Step>
    bool Turn(const QWheelEvent& event, Step&& steps) {
        if (!TakesTurn(event)) {
            return false;
        }
        while (const std::optional<ZoomChange> change = NextNotch()) {
            steps(*change);
        }
        return true;
    }

  private:
    bool TakesTurn(const QWheelEvent& event);
    std::optional<ZoomChange> NextNotch();

    int turn_ = 0;  // in eighths of a degree, less the notches already taken
};

}  // namespace corvil
