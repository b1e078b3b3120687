// The zoom keys and the zoom wheel, as every window of the game reads them.
#include "ui/zoom_input.h"

#include <cstdlib>
#include <utility>

#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>

#include "ui/key_table.h"

namespace corvil {

namespace {

// One notch of a mouse wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;

}  // namespace

std::optional<ZoomChange> ZoomKeyChange(const QKeyEvent& event) {
    const std::optional<GameKey> key = keys::GameKeyOf(event);
    if (key == GameKey::ZoomIn) {
        return ZoomChange::In;
    }
    if (key == GameKey::ZoomOut) {
        return ZoomChange::Out;
    }
    if (key == GameKey::ZoomReset) {
        return ZoomChange::Reset;
    }
    return std::nullopt;
}

bool ZoomWheel::TakesTurn(const QWheelEvent& event) {
    if ((event.modifiers() & ~Qt::ShiftModifier) != Qt::ControlModifier) {
        return false;
    }
    turn_ += event.angleDelta().y();
    return true;
}

std::optional<ZoomChange> ZoomWheel::NextNotch() {
    if (std::abs(turn_) < kWheelNotch) {
        return std::nullopt;
    }
    const bool in = turn_ > 0;
    turn_ -= in ? kWheelNotch : -kWheelNotch;
    return in ? ZoomChange::In : ZoomChange::Out;
}

ZoomInput::ZoomInput(QWidget& window, std::initializer_list<QWidget*> scrolling,
                     std::function<void(ZoomChange change)> request)
    : QObject(&window), request_(std::move(request)) {
    window.installEventFilter(this);
    for (QWidget* control : scrolling) {
        control->installEventFilter(this);
    }
}

bool ZoomInput::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        if (const std::optional<ZoomChange> change =
                ZoomKeyChange(*static_cast<QKeyEvent*>(event))) {
            request_(*change);
            return true;
        }
    } else if (event->type() == QEvent::Wheel) {
        return wheel_.Turn(*static_cast<QWheelEvent*>(event), request_);
    }
    return false;
}

}  // namespace corvil
