// Answers the desktop session: a save request writes the window's position and nothing else, and
// the session's end, like any request to quit, runs the game's one shut-down.
#pragma once

#include <functional>

#include <QObject>

namespace corvil {

class SessionRequests : public QObject {
    Q_OBJECT

  public:
    // `savePosition` writes the window's position; `endGame` runs the shut-down, which ends the
    // process.
    SessionRequests(std::function<void()> savePosition, std::function<void()> endGame);

    // The session's save request. A checkpoint asks for it with no logout after it, and the
    // session manager waits for the answer: the game must go on.
    void SaveRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void()> savePosition_;
    std::function<void()> endGame_;
    bool ended_ = false;
};

}  // namespace corvil
