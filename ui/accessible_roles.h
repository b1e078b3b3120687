// The accessible roles and names that Qt's own interfaces do not give: the main window as a frame,
// the announcements as notifications, and menu items read otherwise than their captions.
#pragma once

#include <QString>

class QAction;

namespace corvil {

// Installs the interfaces once; later calls do nothing. Needs the application object.
void InstallAccessibleRoles();

// What a screen reader says of a menu item instead of its caption, and after it.
void SetMenuItemAccessibleText(QAction* item, const QString& name, const QString& description);

}  // namespace corvil
