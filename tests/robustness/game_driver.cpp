// The fault tests' driver: the main window on Qt's offscreen platform, started from the settings
// file beside a given executable path, then optionally moved and closed as the player would.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QApplication>

#include "core/game_view.h"
#include "ui/Form1.h"
#include "ui/program_look.h"

// Usage: corvil_game_driver EXECUTABLE [move X Y] [attack TICKS] [limit-file-size BYTES] [close]
// Prints "placed X Y" (the window's place in pixels), "best TEXT" (the menu's best time) and
// "ready"; an attack starts a time attack from the menu and lets TICKS tenths pass, past the
// countdown; a close then saves the position, keeps the attack under way as abandoned and prints
// "saved" as the process ends. The file size limit is set after "ready", so that it meets the
// close's writes alone, not whatever start-up writes (a font cache, a sanitizer's log).
int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s EXECUTABLE [move X Y] [close]\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    corvil::ApplyFonts();
    corvil::Form1Options options;
    options.executable = argv[1];
    options.endProcess = [] {
        std::printf("saved\n");
        std::fflush(stdout);
        std::_Exit(0);
    };
    // The driver ticks the clock itself: each reading a tenth after the last, every tick on time.
    options.monotonicNow = [now = corvil::MonotonicTime{}]() mutable {
        return now += corvil::kTenth;
    };
    corvil::Form1 form(std::move(options));
    form.show();
    QApplication::processEvents();
    std::printf("placed %d %d\nbest %s\n", form.pos().x(), form.pos().y(),
                corvil::ViewOfAttack(form.game().attack).tCaption.c_str());

    bool close = false;
    long long fileSizeLimit = -1;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "move") == 0 && i + 2 < argc) {
            form.move(std::atoi(argv[i + 1]), std::atoi(argv[i + 2]));
            i += 2;
        } else if (std::strcmp(argv[i], "limit-file-size") == 0 && i + 1 < argc) {
            fileSizeLimit = std::atoll(argv[i + 1]);
            i += 1;
        } else if (std::strcmp(argv[i], "attack") == 0 && i + 1 < argc) {
            form.mTimeAClick();
            for (int tick = std::atoi(argv[i + 1]); tick > 0; --tick) {
                form.Timer1Timer();
            }
            ++i;
        } else if (std::strcmp(argv[i], "close") == 0) {
            close = true;
        }
    }
    QApplication::processEvents();
    std::printf("ready\n");
    std::fflush(stdout);
    if (fileSizeLimit >= 0) {
        const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            std::perror("setrlimit RLIMIT_FSIZE");
            return 1;
        }
    }
    if (close) {
        form.close();
        std::fprintf(stderr, "the window closed without ending the process\n");
        return 1;
    }
    return 0;
}
