// The accessible roles and names that Qt's own interfaces do not give.
#include "ui/accessible_roles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>

#include "ui/Announcer.h"
#include "ui/Form1.h"

namespace corvil {

namespace {

const char* const kNameProperty = "corvilAccessibleName";
const char* const kDescriptionProperty = "corvilAccessibleDescription";
const char* const kPassedOverProperty = "corvilPassedOver";

// An action can belong to several objects, and the first menu among them wins. For an item that
// opens a submenu this is the menu it stands in, not the one it opens.
QMenu* MenuOf(QAction* item) {
    for (QObject* owner : item->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(owner)) {
            return menu;
        }
    }
    return nullptr;
}

// A menu item as Qt reads one, with a name and a description of its own: its caption alone would
// read as a bare number, or give no cue that it opens a submenu.
class MenuItemInterface : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    explicit MenuItemInterface(QAction* item) : item_(item) {}

    // The null test comes first because MenuOf dereferences the action. An item taken out of its
    // menu is invalid too.
    bool isValid() const override { return item_ && MenuOf(item_); }
    QObject* object() const override { return item_; }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* submenu = child(0);
        return submenu && submenu->rect().contains(x, y) ? submenu : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(MenuOf(item_));
    }
    // An item's only possible child is the submenu it opens, at index 0.
    QAccessibleInterface* child(int index) const override {
        return index == 0 && item_->menu() ? QAccessible::queryAccessibleInterface(item_->menu())
                                           : nullptr;
    }
    int childCount() const override { return item_->menu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && item_->menu() && child->object() == item_->menu() ? 0 : -1;
    }
    QString text(QAccessible::Text kind) const override {
        switch (kind) {
            case QAccessible::Name:
                return item_->property(kNameProperty).toString();
            case QAccessible::Description:
                return item_->property(kDescriptionProperty).toString();
            default:
                return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        QMenu* menu = MenuOf(item_);
        // The menu gives the item's place in its own coordinates, while accessibility wants screen
        // ones: an item at (0, 22) in a menu at (100, 200) starts at (100, 222).
        return menu ? menu->actionGeometry(item_).translated(menu->mapToGlobal(QPoint(0, 0)))
                    : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        QMenu* menu = MenuOf(item_);
        state.invisible = !menu || !menu->isVisible() || !item_->isVisible();
        state.focused = menu && menu->activeAction() == item_;
        state.disabled = !item_->isEnabled();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override {
        return {item_->menu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& action) override {
        if (!item_->isEnabled()) {
            return;
        }
        if (action == pressAction()) {
            // Emits the same signal as a click, so the item's connected handler runs as usual.
            item_->trigger();
        } else if (action == showMenuAction()) {
            if (QMenu* menu = MenuOf(item_)) {
                menu->setActiveAction(item_);
            }
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    // Becomes null when the action is deleted, which isValid then reports.
    QPointer<QAction> item_;
};

// A label that a screen reader passes over, its words there all the same.
class PassedOverInterface : public QAccessibleWidget {
  public:
    explicit PassedOverInterface(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::StaticText) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
    // Its words all the same, for a tool that reads the whole tree.
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? static_cast<const QLabel*>(widget())->text()
                                         : QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* MakeInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("QLabel") && object->property(kPassedOverProperty).toBool()) {
        return new PassedOverInterface(static_cast<QWidget*>(object));
    }
    if (className == QLatin1String(AnnouncementWidget::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    }
    if (className == QLatin1String(Form1::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    if (className == QLatin1String("QAction") && object->property(kNameProperty).isValid()) {
        return new MenuItemInterface(static_cast<QAction*>(object));
    }
    return nullptr;
}

}  // namespace

void InstallAccessibleRoles() {
    // The initialiser of a local static runs once, on the first call.
    static const bool installed = [] {
        QAccessible::installFactory(MakeInterface);
        return true;
    }();
    static_cast<void>(installed);
}

void PassOverForScreenReaders(QLabel* label) {
    label->setProperty(kPassedOverProperty, true);
}

void SetMenuItemAccessibleText(QAction* item, const QString& name, const QString& description) {
    // Compared before the writes below, which overwrite the old texts.
    const bool changed = item->property(kNameProperty).toString() != name ||
                         item->property(kDescriptionProperty).toString() != description;
    item->setProperty(kNameProperty, name);
    item->setProperty(kDescriptionProperty, description);
    if (changed) {
        // Sent after both properties are stored, so a listener that reads the item at once gets
        // the new texts. A changed description alone is reported this way too.
        QAccessibleEvent event(item, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace corvil
