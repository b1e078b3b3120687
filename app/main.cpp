// Corvil's start: reads the command line, then opens the main window, which runs the game until it
// is closed.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>

#include "core/command_line.h"
#include "ui/Form1.h"
#include "ui/SessionRequests.h"
#include "ui/ShutdownSignals.h"
#include "ui/platform_choice.h"
#include "ui/program_look.h"

int main(int argc, char* argv[]) {
    // Before Qt, so that --help and a bad code need no display.
    const corvil::CommandLine command =
        corvil::ReadCommandLine(std::vector<std::string>(argv, argv + argc));
    switch (command.outcome) {
        case corvil::CommandLine::Outcome::Usage:
            std::fputs(command.text.c_str(), stdout);
            return 0;
        case corvil::CommandLine::Outcome::Refused:
            std::fputs(command.text.c_str(), stderr);
            return corvil::kUsageErrorStatus;
        case corvil::CommandLine::Outcome::Play:
            break;
    }
    // Qt reads its own options from what is left; it keeps these for the run.
    std::vector<char*> qtArguments;
    for (const std::string& argument : command.passedOn) {
        qtArguments.push_back(const_cast<char*>(argument.c_str()));
    }
    qtArguments.push_back(nullptr);
    int qtArgumentCount = static_cast<int>(qtArguments.size()) - 1;

    // Through XWayland in a Wayland session, where the window could not keep its place otherwise.
    corvil::ChooseXWaylandWhenOffered();
    QApplication application(qtArgumentCount, qtArguments.data());
    QGuiApplication::setDesktopFileName(QStringLiteral(CORVIL_APP_ID));
    corvil::ApplyFonts();
    corvil::InstallQtTranslations();

    corvil::Form1Options options;
    options.firstPuzzle = command.firstPuzzle;
    corvil::Form1 form(std::move(options));
    // A shutdown signal closes the window as its close box does, position and all.
    corvil::ShutdownSignals shutdownSignals;
    QObject::connect(&shutdownSignals, &corvil::ShutdownSignals::received, &form, &QWidget::close);
    // The session's save writes the position and the game goes on; the session's end closes the
    // window.
    corvil::SessionRequests session([&form] { form.SavePosition(); }, [&form] { form.close(); });

    form.show();
    return QApplication::exec();
}
