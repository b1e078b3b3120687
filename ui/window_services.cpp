// Small services the forms share: dragging a control, closing the other forms, pixels to twips.
#include "ui/window_services.h"

#include <chrono>

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "core/numeric_text.h"
#include "ui/twips.h"

namespace corvil {

namespace {

// Follows the pointer for one drag. It watches the whole application, so that the drag also
// ends when the release goes to another window, such as a message box that a tick opened: that
// window gets its events as ever, and the drag ends once the button is up.
class DragFollower : public QObject {
  public:
    DragFollower(QWidget* control, QPoint grabOffset)
        : control_(control),
          grabOffset_(grabOffset),
          start_(control->pos()),
          pressedAt_(control->mapToGlobal(grabOffset)) {}

    DragOutcome Run(bool holdEnds) {
        qApp->installEventFilter(this);
        control_->grabMouse();
        if (holdEnds) {
            QTimer::singleShot(kTouchHoldMs, &loop_, [this] { Hold(); });
        }
        loop_.exec();
        if (control_) {
            control_->releaseMouse();
        }
        qApp->removeEventFilter(this);
        return outcome_;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (released_ || !control_) {
            return false;
        }
        const bool inGame = IsInGameWindow(watched);
        switch (event->type()) {
            case QEvent::MouseMove: {
                const auto* move = static_cast<QMouseEvent*>(event);
                if (!(move->buttons() & Qt::LeftButton)) {
                    Release();  // the release itself went astray
                } else if (inGame) {
                    const QPoint pointer = move->globalPosition().toPoint();
                    control_->move(control_->parentWidget()->mapFromGlobal(pointer) - grabOffset_);
                    if (TravelledFar(pressedAt_, pointer)) {
                        outcome_ = DragOutcome::Moved;
                    }
                }
                return inGame;
            }
            case QEvent::MouseButtonRelease:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                    Release();
                }
                return inGame;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                return inGame;  // no other press reaches the game while a tile is held
            default:
                return false;
        }
    }

  private:
    void Release() {
        released_ = true;
        loop_.quit();
    }

    // A finger that has not moved: the drag ends with the control where it started.
    void Hold() {
        if (released_ || outcome_ == DragOutcome::Moved || !control_) {
            return;
        }
        control_->move(start_);
        outcome_ = DragOutcome::Held;
        Release();
    }

    bool IsInGameWindow(QObject* watched) const {
        if (const auto* window = qobject_cast<QWindow*>(watched)) {
            return window == control_->window()->windowHandle();
        }
        const auto* widget = qobject_cast<QWidget*>(watched);
        return widget && widget->window() == control_->window();
    }

    QPointer<QWidget> control_;
    QPoint grabOffset_;
    QPoint start_;
    QPoint pressedAt_;
    bool released_ = false;
    DragOutcome outcome_ = DragOutcome::Clicked;
    QEventLoop loop_;
};

// The outer top-left corner that centres `window` on its screen, in whole twips as the layout
// counts them.
QPoint CentredPosition(const QWidget& window) {
    const TwipScale scale = TwipScale::ForScreen(window.screen());
    const QSize screen = window.screen()->geometry().size();
    const QSize outer = window.frameGeometry().size();
    return {scale.ToPixelsX(
                CentredStart(scale.ToTwipsX(screen.width()), scale.ToTwipsX(outer.width()))),
            scale.ToPixelsY(
                CentredStart(scale.ToTwipsY(screen.height()), scale.ToTwipsY(outer.height())))};
}

// Centres a window again, once, when it is first painted or moved with its frame known. A window
// that no window manager frames would keep it for the whole run: it gives up a while after the
// window is first shown, long after any window manager has framed it.
class CentreWhenFramed : public QObject {
  public:
    explicit CentreWhenFramed(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QStringLiteral("centreWhenFramed"));
        window->installEventFilter(this);
        // A window shown already (centred again after a zoom) sends no Show event to wait for.
        if (window->isVisible()) {
            StartGivingUp();
        }
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            StartGivingUp();
        }
        const bool shownOrMoved = event->type() == QEvent::Move || event->type() == QEvent::Paint;
        if (shownOrMoved && window_->frameGeometry().size() != window_->size()) {
            window_->windowHandle()->setFramePosition(CentredPosition(*window_));
            Finish();
        }
        return false;
    }

  private:
    static constexpr std::chrono::seconds kFrameWait{5};

    void StartGivingUp() {
        if (!givingUp_) {
            givingUp_ = true;
            QTimer::singleShot(kFrameWait, this, [this] { Finish(); });
        }
    }

    void Finish() {
        window_->removeEventFilter(this);
        deleteLater();
    }

    QWidget* window_;
    bool givingUp_ = false;
};

}  // namespace

void CentreOnScreen(QWidget* window) {
    // By the frame's corner, so that a window manager framing it later keeps that corner.
    if (QWindow* handle = window->windowHandle()) {
        handle->setFramePosition(CentredPosition(*window));
    } else {
        window->move(CentredPosition(*window));
    }
    if (window->frameGeometry().size() == window->size()) {
        new CentreWhenFramed(window);
    }
}

DragOutcome DragControl(QWidget* control, QPoint grabOffset, bool holdEnds) {
    DragFollower follower(control, grabOffset);
    return follower.Run(holdEnds);
}

bool TravelledFar(QPoint from, QPoint to) {
    return (to - from).manhattanLength() >= QApplication::startDragDistance();
}

void UnloadOtherForms(const QString& name) {
    for (QWidget* form : QApplication::topLevelWidgets()) {
        if (form->objectName() != name) {
            form->close();
        }
    }
}

std::int32_t PixelToTwip(float twipsPerPixel, int pixels) {
    return RoundToInt32(twipsPerPixel * static_cast<float>(pixels));
}

std::int32_t PixelToTwipX(int pixels) {
    return PixelToTwip(TwipScale::ForScreen(QGuiApplication::primaryScreen()).twipsPerPixelX(),
                       pixels);
}

std::int32_t PixelToTwipY(int pixels) {
    return PixelToTwip(TwipScale::ForScreen(QGuiApplication::primaryScreen()).twipsPerPixelY(),
                       pixels);
}

}  // namespace corvil
