// What every window shares: the program icon, the fonts, the texts as Qt strings and Qt's own
// texts in Japanese.
#pragma once

#include <string_view>

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

#include "core/colour.h"
#include "ui/fonts.h"

namespace corvil {

QString QtText(std::string_view text);
QColor QtColour(Rgb colour);
QFont Font(const fonts::FontSpec& wanted);

// Maps the faces the windows ask for to the ones installed, and sets the default font.
void ApplyFonts();

// Qt's own texts (the file dialog's, the standard buttons', the context menus') in Japanese, as
// the rest of the interface is whatever the locale, where Qt's Japanese translations are installed.
// Once for the program; a second call changes nothing.
void InstallQtTranslations();

// 32 x 32 pixels in 16 colours.
QIcon ProgramIcon();

}  // namespace corvil
