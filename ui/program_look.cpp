// What every window shares: the program icon, the fonts, and the texts as Qt strings.
#include "ui/program_look.h"

#include <QApplication>

namespace corvil {

QString QtText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor QtColour(Rgb colour) {
    return {colour.red, colour.green, colour.blue};
}

QFont Font(const fonts::FontSpec& wanted) {
    QFont font(QtText(wanted.family));
    font.setPointSizeF(wanted.points);
    font.setBold(wanted.bold);
    return font;
}

void ApplyFonts() {
    for (const fonts::Substitution& substitution : fonts::kSubstitutions) {
        QFont::insertSubstitution(QtText(substitution.requested), QtText(substitution.provided));
    }
    QApplication::setFont(Font(fonts::kDefault));
}

QIcon ProgramIcon() {
    return QIcon(QStringLiteral(":/corvil/corvil.xpm"));
}

}  // namespace corvil
