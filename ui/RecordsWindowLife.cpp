// The records window's life beside the main window: made on first use, brought forward when
// chosen again, one at a time, and gone with the main window.
#include "ui/RecordsWindowLife.h"

#include <utility>

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "ui/WindowZoom.h"
#include "ui/screen_fit.h"

namespace corvil {

RecordsWindowLife::RecordsWindowLife(QWidget& owner, records::AttackRecorder& recorder,
                                     RecordsWindow::BestTime bestTime)
    : owner_(owner), recorder_(recorder), bestTime_(std::move(bestTime)) {}

RecordsWindowLife::~RecordsWindowLife() {
    delete window_;
}

void RecordsWindowLife::Show(const std::function<void(RecordsWindow& window)>& made) {
    const bool opening = !window_;
    if (!opening) {
        recorder_.database();  // stores first any attack that waits for the database
        window_->Reload();
    } else {
        window_ = new RecordsWindow(recorder_.database(), bestTime_, &owner_);
        window_->setAttribute(Qt::WA_DeleteOnClose);
        made(*window_);
        playersCorner_ = PlayersCorner();
        // After the window has taken the zoom's font, and the main window its new place.
        QObject::connect(&WindowZoom::Instance(), &WindowZoom::changed, window_, [this] {
            QTimer::singleShot(0, window_, [this] { Place(playersCorner_.Wanted(FrameCorner())); });
        });
        // Read as it will open, so that it is sized to what it will show.
        window_->ReadForShowing();
        Place(std::nullopt);
    }
    window_->show();
    if (opening) {
        // Once shown, with its controls measured as they are drawn and its own frame.
        QTimer::singleShot(0, window_, [this] { Place(std::nullopt); });
        // Placed again once the window manager has framed it: the frame of a window that can be
        // resized may differ from the main window's, which it was taken to be, and a window
        // placed before it was framed may have had its client, not its frame, put at the corner.
        framed_ = false;
        window_->installEventFilter(this);
    }
    window_->raise();
    window_->activateWindow();
}

bool RecordsWindowLife::eventFilter(QObject* watched, QEvent* event) {
    // The kind first: the window also passes here while it is destroyed, when it is no longer
    // a records window to compare with.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Paint || type == QEvent::Move || type == QEvent::Resize) &&
        watched == window_) {
        const QMargins frame = FrameMargins(*window_);
        if (!frame.isNull() && (!framed_ || frame != placedWithFrame_)) {
            framed_ = true;
            // Not from inside the paint.
            QTimer::singleShot(0, window_, [this] { Place(placedAt_); });
        }
    }
    return QObject::eventFilter(watched, event);
}

QPoint RecordsWindowLife::FrameCorner() const {
    return window_->frameGeometry().topLeft();
}

void RecordsWindowLife::Place(std::optional<QPoint> wanted) {
    // Until the window manager has framed it, its frame is taken to be the main window's.
    QMargins frame = FrameMargins(*window_);
    if (frame.isNull()) {
        frame = FrameMargins(owner_);
    }
    const QRect area = AvailableArea(owner_);
    window_->resize(window_->SizeWithin(area, frame));
    const QSize outer = window_->size().grownBy(frame);
    const QPoint corner = wanted ? KeptInside(QRect(*wanted, outer), area)
                                 : BesideOrOver(owner_.frameGeometry(), outer, area);
    placedWithFrame_ = frame;
    placedAt_ = wanted;
    MoveFrameTo(*window_, corner);
    playersCorner_.PlacedAt(corner);
}

}  // namespace corvil
