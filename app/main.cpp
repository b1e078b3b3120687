// Corvil's start: opens the main window, which runs the game until it is closed.
#include <QApplication>

#include "ui/Form1.h"
#include "ui/ShutdownSignals.h"
#include "ui/program_look.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(CORVIL_APP_ID));
    corvil::ApplyFonts();

    corvil::Form1 form;
    // Logging off or shutting down closes the window as its close box does, position and all.
    corvil::ShutdownSignals shutdownSignals;
    QObject::connect(&shutdownSignals, &corvil::ShutdownSignals::received, &form, &QWidget::close);
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &form, &QWidget::close);

    form.show();
    return QApplication::exec();
}
