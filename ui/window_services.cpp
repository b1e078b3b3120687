// Small services the forms share: dragging a control, closing the other forms, pixels to twips.
#include "ui/window_services.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "core/numeric_text.h"
#include "ui/twips.h"

namespace corvil {

namespace {

// Follows the pointer for one drag. It watches the whole application, so that the drag also
// ends when the release reaches another window (a message box opened by a tick, say).
class DragFollower : public QObject {
  public:
    DragFollower(QWidget* control, QPoint grabOffset)
        : control_(control), grabOffset_(grabOffset) {}

    void Run() {
        qApp->installEventFilter(this);
        control_->grabMouse();
        loop_.exec();
        if (control_) {
            control_->releaseMouse();
        }
        qApp->removeEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseMove: {
                const auto* move = static_cast<QMouseEvent*>(event);
                if (!(move->buttons() & Qt::LeftButton)) {
                    loop_.quit();  // the release went astray
                } else if (control_) {
                    const QPoint pointer = move->globalPosition().toPoint();
                    control_->move(control_->parentWidget()->mapFromGlobal(pointer) - grabOffset_);
                }
                return true;
            }
            case QEvent::MouseButtonRelease:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                    loop_.quit();
                }
                return true;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                // No other press reaches the game while a tile is held; a message box keeps its
                // own.
                return IsInGameWindow(watched);
            default:
                return false;
        }
    }

  private:
    bool IsInGameWindow(QObject* watched) const {
        const auto* widget = qobject_cast<QWidget*>(watched);
        return widget && control_ && widget->window() == control_->window();
    }

    QPointer<QWidget> control_;
    QPoint grabOffset_;
    QEventLoop loop_;
};

}  // namespace

void DragControl(QWidget* control, QPoint grabOffset) {
    DragFollower follower(control, grabOffset);
    follower.Run();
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
