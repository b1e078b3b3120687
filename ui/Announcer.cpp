// Speaks short texts through the screen reader as accessible notifications.
#include "ui/Announcer.h"

#include <utility>

#include <QEvent>
#include <QTimer>

#include "ui/accessible_roles.h"

namespace corvil {

AnnouncementWidget::AnnouncementWidget(const QString& text, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("announcement"));
    setAccessibleName(text);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
}

Announcer::Announcer(QWidget* window) : QObject(window), window_(window) {
    InstallAccessibleRoles();
    window_->installEventFilter(this);
}

void Announcer::Announce(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    pending_ = text;
    QueueDelivery();
}

bool Announcer::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::WindowActivate && waitingForWindow_) {
        waitingForWindow_ = false;
        // After the activation's own focus events, which a screen reader speaks first.
        QueueDelivery();
    }
    return false;
}

void Announcer::QueueDelivery() {
    if (!deliveryQueued_) {
        deliveryQueued_ = true;
        QTimer::singleShot(0, this, &Announcer::Deliver);
    }
}

QString Announcer::shown() const {
    return current_ ? current_->accessibleName() : QString();
}

void Announcer::Deliver() {
    deliveryQueued_ = false;
    if (pending_.isEmpty()) {
        return;
    }
    // Back from a message box, the window's return reads its name and focus, which would cut the
    // words short: they wait until the window is active again.
    if (window_->isVisible() && !window_->isActiveWindow()) {
        waitingForWindow_ = true;
        return;
    }
    // A new object for every text: a screen reader that keeps the names it has read hears each
    // text afresh, and the last one replaces the one before it.
    delete current_;
    current_ = new AnnouncementWidget(std::exchange(pending_, QString()), window_);
    current_->show();
}

}  // namespace corvil
