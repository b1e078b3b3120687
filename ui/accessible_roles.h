// The accessible roles and names that Qt's own interfaces do not give: the main window as a frame,
// the announcements as notifications, menu items read otherwise than their captions, and labels a
// screen reader passes over.
#pragma once

#include <QString>

class QAction;
class QLabel;

namespace corvil {

// Installs the interfaces once; later calls do nothing. Needs the application object.
void InstallAccessibleRoles();

// What a screen reader says of a menu item instead of its caption, and after it.
void SetMenuItemAccessibleText(QAction* item, const QString& name, const QString& description);

// Has a screen reader pass over `label`, which says again what other controls' names say: it reads
// as a label that does not show. Before the label's interface is first asked for.
void PassOverForScreenReaders(QLabel* label);

}  // namespace corvil
