// Answers the desktop session: a save request writes the window's position and nothing else, and
// the session's end, like any request to quit, runs the game's one shut-down.
#include "ui/SessionRequests.h"

#include <utility>

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>

namespace corvil {

SessionRequests::SessionRequests(std::function<void()> savePosition, std::function<void()> endGame)
    : savePosition_(std::move(savePosition)), endGame_(std::move(endGame)) {
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { SaveRequested(); });
    // On X11 the session's end comes as the application's Quit event.
    qGuiApp->installEventFilter(this);
}

void SessionRequests::SaveRequested() {
    savePosition_();
}

bool SessionRequests::eventFilter(QObject* watched, QEvent* event) {
    if (watched != qGuiApp || event->type() != QEvent::Quit) {
        return false;
    }
    // The shut-down is the one way out, and it runs once, however many requests come.
    if (!ended_) {
        ended_ = true;
        endGame_();
    }
    return true;
}

}  // namespace corvil
