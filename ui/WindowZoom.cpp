// The zoom that every window of the game is drawn at, on top of the screen's own scale.
#include "ui/WindowZoom.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "ui/program_look.h"

namespace corvil {

WindowZoom::WindowZoom(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("windowZoom"));
}

WindowZoom& WindowZoom::Instance() {
    // Owned by the application, so that it goes with it.
    static QPointer<WindowZoom> instance;
    if (!instance) {
        instance = new WindowZoom(qApp);
    }
    return *instance;
}

void WindowZoom::SetPercent(int percent) {
    const bool changing = percent != percent_;
    percent_ = percent;
    // Every window, menu and dialog that sets no face of its own, Qt's own among them.
    QApplication::setFont(DefaultFont());
    if (changing) {
        emit changed(percent_);
    }
}

TwipScale WindowZoom::Scale(const QScreen* screen) const {
    return TwipScale::ForScreen(screen, percent_);
}

QFont WindowZoom::Font(const fonts::FontSpec& wanted) const {
    return corvil::Font({wanted.family, wanted.points * percent_ / kNormalZoom, wanted.bold});
}

QFont WindowZoom::DefaultFont() const {
    return Font(fonts::kDefault);
}

void WindowZoom::ApplyDefaultFont(QWidget& window) const {
    window.setFont(DefaultFont());
}

}  // namespace corvil
