// The time attack's controls on the main window: the clock, the score, the buttons "チェック"
// and the hidden next button, and the 100 ms timer; their layout at a zoom and how they show the
// attack.
#pragma once

#include <functional>

#include "core/game_view.h"
#include "ui/twips.h"

class QLabel;
class QObject;
class QPushButton;
class QTimer;
class QWidget;

namespace corvil {

class AttackControls {
  public:
    struct Handlers {
        std::function<void()> check;  // "チェック" clicked
        std::function<void()> next;   // the next button clicked
        std::function<void()> tick;   // the timer's tick
    };

    // Makes the controls on `window`, the clock and the score under `lowestAbove`, as labels
    // drawn on the window itself would be.
    AttackControls(QWidget& window, QWidget* lowestAbove, Handlers handlers);
    AttackControls(const AttackControls&) = delete;
    AttackControls& operator=(const AttackControls&) = delete;

    void LayOut(const TwipScale& scale);
    // Shows the clock and the score, and runs the timer while the attack needs it.
    void Show(const GameView& view);
    // Enables or disables both buttons; a disabled button that had the focus gives it back to
    // "チェック" when enabled again, so that the keyboard goes on checking.
    void SetButtonsEnabled(bool enabled);

    bool IsClock(const QObject* control) const;
    bool IsButton(const QObject* control) const;

  private:
    QWidget& window_;
    QLabel* Label6 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QTimer* Timer1 = nullptr;
};

}  // namespace corvil
