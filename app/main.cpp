// Corvil's start: opens the main window, which runs the game until it is closed.
#include <QApplication>

#include "ui/Form1.h"
#include "ui/SessionRequests.h"
#include "ui/ShutdownSignals.h"
#include "ui/platform_choice.h"
#include "ui/program_look.h"

int main(int argc, char* argv[]) {
    // Through XWayland in a Wayland session, where the window could not keep its place otherwise.
    corvil::ChooseXWaylandWhenOffered();
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(CORVIL_APP_ID));
    corvil::ApplyFonts();
    corvil::InstallQtTranslations();

    corvil::Form1 form;
    // A shutdown signal closes the window as its close box does, position and all.
    corvil::ShutdownSignals shutdownSignals;
    QObject::connect(&shutdownSignals, &corvil::ShutdownSignals::received, &form, &QWidget::close);
    // The session's save writes the position and the game goes on; the session's end closes the
    // window.
    corvil::SessionRequests session([&form] { form.SavePosition(); }, [&form] { form.close(); });

    form.show();
    return QApplication::exec();
}
