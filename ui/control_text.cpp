// The texts of the main window's controls: a label made with its name, and names for a screen
// reader that are told only when they change.
#include "ui/control_text.h"

#include <QLabel>
#include <QWidget>

namespace corvil {

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAutoFillBackground(true);
    return label;
}

void SetAccessibleName(QWidget* widget, const std::string& text) {
    const QString name = QString::fromStdString(text);
    if (widget->accessibleName() != name) {
        widget->setAccessibleName(name);
    }
}

void SetAccessibleDescription(QWidget* widget, const std::string& text) {
    const QString description = QString::fromStdString(text);
    if (widget->accessibleDescription() != description) {
        widget->setAccessibleDescription(description);
    }
}

}  // namespace corvil
