// The hidden form that owns the popup menu, and the handlers of its items.
#pragma once

#include <functional>
#include <string_view>

#include <QPoint>
#include <QWidget>

#include "core/game_view.h"

class QAction;
class QMenu;

namespace corvil {

class frmMenu : public QWidget {
    Q_OBJECT

  public:
    explicit frmMenu(std::function<void()> endProcess);

    // Opens the menu at `at` (global pixels) and, once it has closed, runs the chosen item. Opened
    // by a key, it opens with its first item active.
    void Popup(QPoint at, bool byKeyboard = false);
    // Shows the time attack's state: whether an attack, ordinary or daily, can start, and the best
    // time.
    void ShowState(const AttackView& attack);

    QMenu* mpop() const { return mpop_; }
    QAction* Item(std::string_view name) const;

  signals:
    void startTimeAttackChosen();
    void startDailyAttackChosen();
    void recordsChosen();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildMenu();
    void ConnectCommand(QAction* item, std::function<void()> handler);
    void mverClick();
    void mendClick();

    std::function<void()> endProcess_;
    QMenu* mpop_ = nullptr;
    QAction* mTimeA_ = nullptr;
    QAction* mDailyA_ = nullptr;
    QAction* t_ = nullptr;
    bool popupOpen_ = false;
    std::function<void()> chosen_;  // the item chosen from the open menu
};

}  // namespace corvil
