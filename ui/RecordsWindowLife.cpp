// The records window's life beside the main window: made on first use, brought forward when
// chosen again, one at a time, and gone with the main window.
#include "ui/RecordsWindowLife.h"

#include <utility>

#include "ui/window_services.h"

namespace corvil {

RecordsWindowLife::RecordsWindowLife(QWidget& owner, records::AttackRecorder& recorder,
                                     RecordsWindow::BestTime bestTime)
    : owner_(owner), recorder_(recorder), bestTime_(std::move(bestTime)) {}

RecordsWindowLife::~RecordsWindowLife() {
    delete window_;
}

void RecordsWindowLife::Show(const std::function<void(RecordsWindow& window)>& made) {
    if (window_) {
        recorder_.database();  // stores first any attack that waits for the database
        window_->Reload();
    } else {
        window_ = new RecordsWindow(recorder_.database(), bestTime_, &owner_);
        window_->setAttribute(Qt::WA_DeleteOnClose);
        made(*window_);
        CentreOnScreen(window_);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

}  // namespace corvil
