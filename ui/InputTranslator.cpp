// The translation of Qt's events on the main window and its controls into the game's inputs, and
// what the window does with each input's outcome.
#include "ui/InputTranslator.h"

#include <utility>

#include <QCursor>
#include <QEvent>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include "core/tile_placement.h"
#include "ui/AttackControls.h"
#include "ui/BoardControls.h"
#include "ui/PictureBox.h"
#include "ui/key_table.h"
#include "ui/window_services.h"
#include "ui/zoom_input.h"

namespace corvil {

namespace {

int ButtonCode(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return kLeftButton;
        case Qt::RightButton:
            return kRightButton;
        case Qt::MiddleButton:
            return kMiddleButton;
        default:
            return 0;
    }
}

}  // namespace

InputTranslator::InputTranslator(QWidget& window, BoardInput& input, const BoardControls& board,
                                 const AttackControls& attack, WindowActions actions)
    : QObject(&window),
      window_(window),
      input_(input),
      board_(board),
      attack_(attack),
      actions_(std::move(actions)) {
    holdTimer_ = new QTimer(this);
    holdTimer_->setObjectName(QStringLiteral("holdTimer"));
    holdTimer_->setSingleShot(true);
    holdTimer_->setInterval(kTouchHoldMs);
    connect(holdTimer_, &QTimer::timeout, this,
            [this] { Follow(input_.HoldLasted(holdTimer_->interval())); });
    // Every press and key on a control comes here first: only the tiles and the clock answer a
    // press, and the game's keys work wherever the focus stands.
    window.installEventFilter(this);
    for (QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        control->installEventFilter(this);
    }
}

bool InputTranslator::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            const std::optional<GameKey> key = GameKeyOf(*static_cast<QKeyEvent*>(event));
            return key && Follow(input_.Key(*key));
        }
        case QEvent::MouseMove:
            if (TravelledFar(pressedAt_,
                             static_cast<QMouseEvent*>(event)->globalPosition().toPoint())) {
                EndHold();
            }
            return false;
        case QEvent::MouseButtonRelease:
            EndHold();
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return Follow(PressOn(watched, *static_cast<QMouseEvent*>(event)));
        case QEvent::Wheel:
            // A control's wheel reaches the window, unless the control takes it.
            return watched == &window_ && Wheel(*static_cast<QWheelEvent*>(event));
        default:
            return false;
    }
}

InputOutcome InputTranslator::PressOn(QObject* watched, const QMouseEvent& press) {
    const TwipScale& scale = actions_.scale();
    Press input;
    input.button = ButtonCode(press.button());
    input.byFinger = press.device()->type() == QInputDevice::DeviceType::TouchScreen;
    const QPoint at = press.position().toPoint();
    pressedAt_ = press.globalPosition().toPoint();
    if (const std::optional<int> tile = board_.TileOf(watched)) {
        input.target = PressTarget::Tile;
        input.tile = *tile;
        const QPoint inDrawingArea = at - board_.tile(*tile)->DrawingAreaOrigin();
        input.x = scale.ToTwipsX(inDrawingArea.x());
        input.y = scale.ToTwipsY(inDrawingArea.y());
        return input_.PressAt(input, [&](int t) { return DragTile(t, at, input.byFinger); });
    }
    if (attack_.IsClock(watched)) {
        input.target = PressTarget::Clock;
    } else if (attack_.IsButton(watched)) {
        input.target = PressTarget::Button;
    } else if (watched != &window_) {
        input.target = PressTarget::Control;
    }
    const QPoint inClient =
        watched == &window_ ? at : static_cast<QWidget*>(watched)->mapTo(&window_, at);
    input.x = scale.ToTwipsX(inClient.x());
    input.y = scale.ToTwipsY(inClient.y());
    return input_.PressAt(input, {});
}

TileDrag InputTranslator::DragTile(int tile, QPoint grabbedAt, bool byFinger) {
    PictureBox* control = board_.tile(tile);
    control->raise();
    const DragOutcome outcome = DragControl(control, grabbedAt, byFinger);
    const TwipScale& scale = actions_.scale();
    return {outcome, {scale.ToTwipsX(control->x()), scale.ToTwipsY(control->y())}};
}

bool InputTranslator::Wheel(QWheelEvent& event) {
    const bool zooms = zoomWheel_.Turn(event, [this](ZoomChange change) {
        Follow(input_.Key(change == ZoomChange::In ? GameKey::ZoomIn : GameKey::ZoomOut));
    });
    if (zooms) {
        event.accept();
    }
    return zooms;
}

std::optional<GameKey> InputTranslator::GameKeyOf(const QKeyEvent& event) {
    return keys::GameKeyOf(event);
}

bool InputTranslator::Follow(const InputOutcome& outcome) {
    if (outcome.refusal == Refusal::TilesLocked || outcome.refusal == Refusal::AttackRunning ||
        outcome.refusal == Refusal::BadCode) {
        actions_.beep();
    }
    if (outcome.zoom) {
        actions_.changeZoom(*outcome.zoom);
    }
    actions_.showState();
    if (const std::optional<FocusTarget> focus = input_.View().focus) {
        board_.FocusControl(*focus)->setFocus();
    }
    if (outcome.openHelp) {
        actions_.openHelp();
    }
    if (outcome.watchHold) {
        holdTimer_->start();
    }
    if (outcome.openMenu) {
        holdTimer_->stop();
        switch (*outcome.openMenu) {
            case MenuPlace::Pointer:
                actions_.openMenu(QCursor::pos(), false);
                break;
            case MenuPlace::Press:
            case MenuPlace::Hold:
                actions_.openMenu(pressedAt_, false);
                break;
            case MenuPlace::Focus: {
                const QWidget* anchor = window_.focusWidget() ? window_.focusWidget() : &window_;
                actions_.openMenu(anchor->mapToGlobal(anchor->rect().center()), true);
                break;
            }
        }
        actions_.showState();
    }
    return outcome.handled;
}

void InputTranslator::EndHold() {
    holdTimer_->stop();
    input_.EndHold();
}

}  // namespace corvil
