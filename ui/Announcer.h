// Speaks short texts through the screen reader: each one becomes an accessible notification that
// appears on the window, which a screen reader reads out as soon as it shows.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace corvil {

// The notification itself: an empty widget of no size, so that it draws nothing and takes no
// press, whose accessible role is Notification and whose name is the text.
class AnnouncementWidget : public QWidget {
    Q_OBJECT

  public:
    AnnouncementWidget(const QString& text, QWidget* parent);
};

class Announcer : public QObject {
    Q_OBJECT

  public:
    // The notifications appear as children of `window`.
    explicit Announcer(QWidget* window);

    // Says `text` once the program is back in its event loop and the window is active; a newer
    // text given before then replaces it, so that a listener hears what the screen shows now, not
    // every step to it.
    void Announce(const QString& text);

    // The text waiting to be said, empty once it has appeared.
    const QString& pending() const { return pending_; }
    // The text of the notification on the window now, empty when there is none.
    QString shown() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void QueueDelivery();
    void Deliver();

    QWidget* window_;
    QString pending_;
    bool deliveryQueued_ = false;
    bool waitingForWindow_ = false;
    QPointer<AnnouncementWidget> current_;
};

}  // namespace corvil
