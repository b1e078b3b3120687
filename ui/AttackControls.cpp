// The time attack's controls on the main window: the clock, the score, the buttons and the timer.
#include "ui/AttackControls.h"

#include <utility>

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "ui/WindowZoom.h"
#include "ui/captions.h"
#include "ui/control_text.h"
#include "ui/fonts.h"
#include "ui/layout.h"
#include "ui/program_look.h"

namespace corvil {

namespace {

constexpr int kTimer1IntervalMs = 100;

}  // namespace

AttackControls::AttackControls(QWidget& window, QWidget* lowestAbove, Handlers handlers)
    : window_(window) {
    Label6 = MakeLabel(&window, QStringLiteral("Label6"), {});
    Label5 = MakeLabel(&window, QStringLiteral("Label5"), {});
    Label6->stackUnder(lowestAbove);
    Label5->stackUnder(lowestAbove);

    Command1 = new QPushButton(QtText(caption::kCheck), &window);
    Command1->setObjectName(QStringLiteral("Command1"));
    QObject::connect(Command1, &QPushButton::clicked, &window, std::move(handlers.check));
    Command2 = new QPushButton(QtText(caption::kNext), &window);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->hide();
    QObject::connect(Command2, &QPushButton::clicked, &window, std::move(handlers.next));

    Timer1 = new QTimer(&window);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimer1IntervalMs);
    Timer1->setTimerType(Qt::PreciseTimer);
    QObject::connect(Timer1, &QTimer::timeout, &window, std::move(handlers.tick));
}

void AttackControls::LayOut(const TwipScale& scale) {
    const WindowZoom& zoom = WindowZoom::Instance();
    Label6->setGeometry(scale.ToPixels(layout::kLabel6));
    Label6->setFont(zoom.Font(fonts::kClock));
    Label5->setGeometry(scale.ToPixels(layout::kLabel5));
    Label5->setFont(zoom.Font(fonts::kClock));
    Command1->setGeometry(scale.ToPixels(layout::kCommand1));
    Command2->setGeometry(scale.ToPixels(layout::kCommand2));
}

void AttackControls::Show(const GameView& view) {
    const AttackView& attack = view.attack;
    Label5->setText(QString::fromStdString(attack.label5Text));
    QPalette clockPalette = Label5->palette();
    clockPalette.setColor(QPalette::WindowText, QtColour(attack.label5Colour));
    Label5->setPalette(clockPalette);
    Label5->setVisible(attack.label5Visible);
    Label6->setText(QString::fromStdString(attack.label6Text));
    if (!view.timer1Running) {
        Timer1->stop();
    } else if (!Timer1->isActive()) {
        Timer1->start();
    }
}

void AttackControls::SetButtonsEnabled(bool enabled) {
    const bool hadFocus = Command1->hasFocus() || !window_.focusWidget();
    Command1->setEnabled(enabled);
    Command2->setEnabled(enabled);
    if (enabled && hadFocus) {
        Command1->setFocus();
    }
}

bool AttackControls::IsClock(const QObject* control) const {
    return control == Label5;
}

bool AttackControls::IsButton(const QObject* control) const {
    return control == Command1 || control == Command2;
}

}  // namespace corvil
