// What every window shares: the program icon, the fonts, the texts as Qt strings and Qt's own
// texts in Japanese.
#include "ui/program_look.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QTranslator>

// The picture, as XPM text compiled in: read without looking for image format plug-ins.
#include "data/corvil.xpm"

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

void InstallQtTranslations() {
    static QPointer<QTranslator> installed;
    if (installed) {
        return;
    }
    // Qt's dates, sizes and kinds of file follow the interface's language, not the locale's.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto* translator = new QTranslator(qApp);
    if (!translator->load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;  // Qt's texts stay in English
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}

QIcon ProgramIcon() {
    return QIcon(QPixmap(corvil_xpm));
}

}  // namespace corvil
