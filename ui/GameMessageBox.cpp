// The game's message box: one OK button, no icon, the program's title, at the windows' zoom.
#include "ui/GameMessageBox.h"

#include <algorithm>
#include <cmath>

#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStyle>

#include "ui/Announcer.h"
#include "ui/WindowZoom.h"
#include "ui/captions.h"
#include "ui/program_look.h"

namespace corvil {

namespace {

// The icon, three buttons and the space around them, each about as wide as the bar is high.
constexpr int kTitleBarControls = 5;

}  // namespace

GameMessageBox::GameMessageBox(const QString& text, QWidget* parent, const QString& copyLine)
    : QMessageBox(QMessageBox::NoIcon, QtText(caption::kApplication), text, QMessageBox::Ok,
                  parent),
      copyLine_(copyLine) {
    WindowZoom::Instance().ApplyDefaultFont(*this);
    if (copyLine_.isEmpty()) {
        return;
    }
    copyButton_ = addButton(QtText(caption::kCopyResult), QMessageBox::ActionRole);
    copyButton_->setObjectName(QStringLiteral("copyResult"));
    // A button of a message box closes it: this one only copies, so that OK still ends the box.
    disconnect(copyButton_, &QAbstractButton::clicked, nullptr, nullptr);
    connect(copyButton_, &QAbstractButton::clicked, this, &GameMessageBox::CopyLine);
    setDefaultButton(QMessageBox::Ok);
    // Escape closes it as OK does, as it closes the box of one button.
    setEscapeButton(button(QMessageBox::Ok));
    announcer_ = new Announcer(this);
}

void GameMessageBox::CopyLine() {
    QGuiApplication::clipboard()->setText(copyLine_);
    announcer_->Announce(QtText(caption::kResultCopied));
}

int GameMessageBox::WidthForTitle(const QWidget& window) {
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const int barHeight = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return QFontMetrics(titleFont).horizontalAdvance(window.windowTitle()) +
           kTitleBarControls * barHeight;
}

void GameMessageBox::showEvent(QShowEvent* event) {
    // Qt sizes the box to its text and button, and sizes them again whenever its layout asks, so
    // any room the box needs goes to the text's label. Two things go missing: a short message's
    // box is so narrow that a window manager cuts the title ("C…"), and a line is measured in
    // whole pixels, so that at some font sizes its last glyph loses a fraction of a pixel.
    QMessageBox::showEvent(event);
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label) {
        return;
    }
    int labelWidth = label->width();
    if (!label->wordWrap()) {
        const QFontMetricsF metrics(label->font(), label);
        const qreal line = std::max(metrics.horizontalAdvance(label->text()),
                                    metrics.tightBoundingRect(label->text()).right());
        labelWidth = std::max(labelWidth, static_cast<int>(std::ceil(line)) +
                                              label->contentsMargins().left() +
                                              label->contentsMargins().right());
    }
    labelWidth += std::max(0, WidthForTitle(*this) - (width() - label->width() + labelWidth));
    if (labelWidth > label->width()) {
        label->setMinimumWidth(labelWidth);
        layout()->activate();
        setFixedSize(sizeHint().expandedTo(minimumSizeHint()));
    }
}

}  // namespace corvil
