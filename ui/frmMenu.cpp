// The hidden form that owns the popup menu, and the handlers of its items.
#include "ui/frmMenu.h"

#include <utility>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include "core/texts.h"
#include "ui/MenuArrowStyle.h"
#include "ui/accessible_roles.h"
#include "ui/frm_Version.h"
#include "ui/menu_tree.h"
#include "ui/program_look.h"
#include "ui/window_services.h"

namespace corvil {

namespace {

// The window beneath the open menu loses the keyboard to it but stays the active window. Qt tells
// the accessibility bus of that loss as the window's activation, which a screen reader announces
// as the window anew in the middle of the menu's words; the loss means nothing else to Qt.
class QuietFocusLoss : public QObject {
  public:
    explicit QuietFocusLoss(QWindow* beneath) : beneath_(beneath) {
        if (beneath_) {
            beneath_->installEventFilter(this);
        }
    }
    ~QuietFocusLoss() override {
        if (beneath_) {
            beneath_->removeEventFilter(this);
        }
    }
    QuietFocusLoss(const QuietFocusLoss&) = delete;
    QuietFocusLoss& operator=(const QuietFocusLoss&) = delete;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        return event->type() == QEvent::FocusOut && QApplication::activePopupWidget();
    }

  private:
    QPointer<QWindow> beneath_;
};

}  // namespace

frmMenu::frmMenu(std::function<void()> endProcess) : endProcess_(std::move(endProcess)) {
    setObjectName(QStringLiteral("frmMenu"));
    BuildMenu();
}

void frmMenu::BuildMenu() {
    mpop_ = new QMenu(this);
    // Its submenu's arrow grows with the zoom, as its texts do.
    auto* style = new MenuArrowStyle;
    style->setParent(mpop_);
    mpop_->setStyle(style);
    mpop_->setObjectName(QtText(menu::kRoot));
    mpop_->setAccessibleName(QtText(text::kMenuName));
    QMap<QString, QMenu*> menus{{mpop_->objectName(), mpop_}};
    for (const menu::Item& item : menu::kTree) {
        QMenu* parent = menus.value(QtText(item.parent));
        switch (item.kind) {
            case menu::Kind::Submenu: {
                QMenu* submenu = parent->addMenu(QtText(item.caption));
                submenu->setObjectName(QtText(item.name));
                submenu->menuAction()->setObjectName(QtText(item.name));
                submenu->setAccessibleName(QtText(item.caption));
                SetMenuItemAccessibleText(submenu->menuAction(), QtText(item.caption),
                                          QtText(text::kSubmenuCue));
                menus.insert(submenu->objectName(), submenu);
                break;
            }
            case menu::Kind::Separator:
                parent->addSeparator()->setObjectName(QtText(item.name));
                break;
            case menu::Kind::Command:
                parent->addAction(QtText(item.caption))->setObjectName(QtText(item.name));
                break;
        }
    }
    mTimeA_ = Item(menu::kStartTimeAttack);
    mDailyA_ = Item(menu::kStartDailyAttack);
    t_ = Item(menu::kBestTime);
    ConnectCommand(mTimeA_, [this] { emit startTimeAttackChosen(); });
    ConnectCommand(mDailyA_, [this] { emit startDailyAttackChosen(); });
    ConnectCommand(Item(menu::kRecords), [this] { emit recordsChosen(); });
    ConnectCommand(Item(menu::kAbout), [this] { mverClick(); });
    ConnectCommand(Item(menu::kEnd), [this] { mendClick(); });
}

void frmMenu::ConnectCommand(QAction* item, std::function<void()> handler) {
    connect(item, &QAction::triggered, this, [this, handler = std::move(handler)] {
        if (!popupOpen_) {
            handler();
            return;
        }
        // Chosen from the open menu, by the pointer, a key or a screen reader's action: the
        // handler runs once the menu has closed and let go of the keyboard, so that the About
        // box takes the focus.
        chosen_ = handler;
        mpop_->hide();
    });
}

QAction* frmMenu::Item(std::string_view name) const {
    return mpop_->findChild<QAction*>(QtText(name));
}

void frmMenu::Popup(QPoint at, bool byKeyboard) {
    popupOpen_ = true;
    if (byKeyboard) {
        // Opened from the keyboard, the menu starts on its first item, as the first Down would
        // make it, so that the focus and a screen reader are in the menu at once.
        QTimer::singleShot(0, mpop_, [this] {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(mpop_, &down);
        });
    }
    {
        const QWidget* active = QApplication::activeWindow();
        const QuietFocusLoss quiet(active ? active->windowHandle() : nullptr);
        mpop_->exec(at);
    }
    popupOpen_ = false;
    if (const std::function<void()> handler = std::exchange(chosen_, nullptr)) {
        handler();
    }
}

void frmMenu::ShowState(const AttackView& attack) {
    mTimeA_->setEnabled(attack.mTimeAEnabled);
    mDailyA_->setEnabled(attack.mTimeAEnabled);
    t_->setText(QString::fromStdString(attack.tCaption));
    SetMenuItemAccessibleText(t_, QString::fromStdString(attack.tAccessibleName), {});
}

void frmMenu::mverClick() {
    frm_Version about;
    about.exec();
}

void frmMenu::mendClick() {
    close();
}

void frmMenu::closeEvent(QCloseEvent* event) {
    event->accept();
    UnloadOtherForms(objectName());
    endProcess_();
}

}  // namespace corvil
