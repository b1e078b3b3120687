// Speaks short texts through the screen reader as accessible notifications.
#include "ui/Announcer.h"

#include <utility>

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
}

void Announcer::Announce(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    pending_ = text;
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
    // A new object for every text: a screen reader that keeps the names it has read hears each
    // text afresh, and the last one replaces the one before it.
    delete current_;
    current_ = new AnnouncementWidget(std::exchange(pending_, QString()), window_);
    current_->show();
}

}  // namespace corvil
