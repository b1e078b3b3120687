// The texts of the main window's controls: a label made with its name, and names for a screen
// reader that are told only when they change.
#pragma once

#include <string>

#include <QString>

class QLabel;
class QWidget;

namespace corvil {

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text);

// Only a real change is told to a screen reader, not every tick's repetition.
void SetAccessibleName(QWidget* widget, const std::string& text);
void SetAccessibleDescription(QWidget* widget, const std::string& text);

}  // namespace corvil
