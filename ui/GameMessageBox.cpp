// The game's message box: one OK button, no icon, the program's title, at the windows' zoom.
#include "ui/GameMessageBox.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QStyle>

#include "ui/captions.h"
#include "ui/program_look.h"
#include "ui/window_zoom.h"

namespace corvil {

namespace {

// The icon, three buttons and the space around them, each about as wide as the bar is high.
constexpr int kTitleBarControls = 5;

}  // namespace

GameMessageBox::GameMessageBox(const QString& text, QWidget* parent)
    : QMessageBox(QMessageBox::NoIcon, QtText(caption::kApplication), text, QMessageBox::Ok,
                  parent) {
    WindowZoom::Instance().ApplyDefaultFont(*this);
}

int GameMessageBox::WidthForTitle(const QWidget& window) {
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const int barHeight = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return QFontMetrics(titleFont).horizontalAdvance(window.windowTitle()) +
           kTitleBarControls * barHeight;
}

void GameMessageBox::showEvent(QShowEvent* event) {
    // Qt sizes the box to its text and buttons, which leaves a short text's box so narrow that
    // a window manager cuts the title ("C…").
    // Qt then sizes the box to its layout again, so the room goes to the text's label.
    QMessageBox::showEvent(event);
    const int missing = WidthForTitle(*this) - width();
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (missing > 0 && label) {
        label->setMinimumWidth(label->width() + missing);
        layout()->activate();
        setFixedSize(sizeHint().expandedTo(minimumSizeHint()));
    }
}

}  // namespace corvil
