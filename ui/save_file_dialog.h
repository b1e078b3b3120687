// The file dialog that asks where to save a file, at the zoom of the game's windows.
#pragma once

#include <QString>

class QWidget;

namespace corvil {

// The desktop's file dialog over `parent`, suggesting `suggested` (a whole path): the chosen path,
// or an empty one when the player cancelled. Qt's own dialog shows its columns as wide as their
// texts and stays inside the screen's available area.
QString ChooseSaveFileWithDialog(QWidget* parent, const QString& caption, const QString& suggested,
                                 const QString& filter);

}  // namespace corvil
