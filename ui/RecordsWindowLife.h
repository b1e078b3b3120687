// The records window's life beside the main window: made on first use, brought forward when
// chosen again, one at a time, and gone with the main window.
#pragma once

#include <functional>
#include <optional>

#include <QMargins>
#include <QObject>
#include <QPointer>

#include "records/attack_recorder.h"
#include "ui/PlayersCorner.h"
#include "ui/RecordsWindow.h"

class QWidget;

namespace corvil {

class RecordsWindowLife : public QObject {
    Q_OBJECT

  public:
    RecordsWindowLife(QWidget& owner, records::AttackRecorder& recorder,
                      RecordsWindow::BestTime bestTime);
    // The records window goes first: it reads the database and the best time that go with the
    // rest of the main window.
    ~RecordsWindowLife() override;
    RecordsWindowLife(const RecordsWindowLife&) = delete;
    RecordsWindowLife& operator=(const RecordsWindowLife&) = delete;

    // Opens the records window, or brings the open one to the front; `made` is told of a new one.
    void Show(const std::function<void(RecordsWindow& window)>& made);
    RecordsWindow* window() const { return window_; }

  protected:
    // Places the window again once the window manager has framed it, which it learns first
    // when the window is painted.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // As large as its texts want, as far as the screen holds it, with its frame's corner nearest
    // to `wanted` that keeps it whole; with nothing wanted, beside the main window where the
    // screen has room and over it where it has none.
    void Place(std::optional<QPoint> wanted);
    QPoint FrameCorner() const;

    QWidget& owner_;
    records::AttackRecorder& recorder_;
    RecordsWindow::BestTime bestTime_;
    QPointer<RecordsWindow> window_;
    // Beside the main window until the player moves it.
    PlayersCorner playersCorner_;
    // The frame and the corner wanted at the last placing, and whether it has been placed in
    // the window manager's frame.
    QMargins placedWithFrame_;
    std::optional<QPoint> placedAt_;
    bool framed_ = false;
};

}  // namespace corvil
