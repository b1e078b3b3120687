// What every window shares: the program icon, the fonts, and the texts as Qt strings.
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

// 32 x 32 pixels in 16 colours.
QIcon ProgramIcon();

}  // namespace corvil
