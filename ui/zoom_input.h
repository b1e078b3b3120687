// The zoom keys and the zoom wheel, as every window of the game reads them.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>

#include <QObject>

#include "core/zoom.h"

class QKeyEvent;
class QWheelEvent;
class QWidget;

namespace corvil {

// The zoom keys of the key table: Ctrl with "+" (or "=", the same key unshifted), "-" or "0", on
// the main keys or the keypad.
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

// Takes the zoom keys that reach a window and the zoom wheel over it, and over those of its
// controls that would scroll with the wheel, and asks for each step with `request`.
class ZoomInput : public QObject {
  public:
    ZoomInput(QWidget& window, std::initializer_list<QWidget*> scrolling,
              std::function<void(ZoomChange change)> request);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void(ZoomChange change)> request_;
    ZoomWheel wheel_;
};

}  // namespace corvil
