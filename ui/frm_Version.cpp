// The About box: the program's icon, name, version and a one-line notice.
#include "ui/frm_Version.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "ui/WindowZoom.h"
#include "ui/captions.h"
#include "ui/layout.h"
#include "ui/program_look.h"
#include "ui/twips.h"
#include "ui/window_services.h"

namespace corvil {

namespace {

constexpr int kIconPixels = 32;

// At the zoom of the game's windows.
TwipScale Scale() {
    return WindowZoom::Instance().Scale(QGuiApplication::primaryScreen());
}

}  // namespace

frm_Version::frm_Version() : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    namespace about = layout::about;
    const WindowZoom& zoom = WindowZoom::Instance();
    const TwipScale scale = Scale();
    zoom.ApplyDefaultFont(*this);
    setObjectName(QStringLiteral("frm_Version"));
    setWindowTitle(QtText(caption::kAboutTitle));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowIcon(ProgramIcon());
    // A screen reader reads a dialog's loose labels of three words or more only: the name and
    // the version are read with the box itself.
    setAccessibleDescription(
        QStringLiteral("%1 %2").arg(QtText(caption::kAboutName), QtText(caption::kAboutVersion)));
    setFixedSize(scale.ToPixelsX(about::kClientWidth), scale.ToPixelsY(about::kClientHeight));

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    const QRect imageRect = scale.ToPixels(about::kImage1);
    image->setGeometry(imageRect);
    // Whole source pixels, never blurred: the icon is drawn pixel by pixel.
    image->setPixmap(ProgramIcon()
                         .pixmap(kIconPixels, kIconPixels)
                         .scaled(imageRect.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));

    auto* name = new QLabel(QtText(caption::kAboutName), this);
    name->setObjectName(QStringLiteral("Label3"));
    name->setGeometry(scale.ToPixels(about::kLabel3));
    name->setFont(zoom.Font(fonts::kAboutName));

    auto* version = new QLabel(QtText(caption::kAboutVersion), this);
    version->setObjectName(QStringLiteral("Label2(1)"));
    version->setGeometry(scale.ToPixels(about::kLabel2));
    version->setFont(zoom.Font(fonts::kAboutVersion));

    auto* notice = new QLabel(QtText(caption::kAboutNotice), this);
    notice->setObjectName(QStringLiteral("Label1"));
    notice->setGeometry(scale.ToPixels(about::kLabel1));

    auto* ok = new QPushButton(QtText(caption::kAboutOk), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setGeometry(scale.ToPixels(about::kCommand1));
    ok->setDefault(true);
    ok->setFocus();
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void frm_Version::showEvent(QShowEvent* event) {
    CentreOnScreen(this);
    QDialog::showEvent(event);
}

void frm_Version::keyPressEvent(QKeyEvent* event) {
    // There is no cancel button, so Esc leaves the box open.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frm_Version::paintEvent(QPaintEvent*) {
    const TwipScale scale = Scale();
    QPainter painter(this);
    for (const layout::about::Line& line : layout::about::kLines) {
        const QColor colour =
            line.white ? QColor(Qt::white) : palette().color(QPalette::WindowText);
        const int top = scale.ToPixelsY(line.from.y);
        const int width = scale.ToPixelsY(PixelToTwipY(line.widthPixels));
        painter.fillRect(QRect(QPoint(scale.ToPixelsX(line.from.x), top),
                               QPoint(scale.ToPixelsX(line.to.x), top + width - 1)),
                         colour);
    }
}

}  // namespace corvil
