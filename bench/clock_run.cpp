// The benchmark's clock run: the real main window on the real event loop, a time attack left
// running for a given wall time, optionally with a tile held in a drag, then the clock's reading.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "ui/Form1.h"
#include "ui/program_look.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kCountdownSeconds = 3.0;
constexpr double kTickSeconds = 0.1;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

// Usage: corvil_bench_clock FOLDER SECONDS [drag]
// FOLDER holds the settings file; SECONDS is the clock's run after the countdown.
// Prints one line: reading, ideal reading, wall seconds, ticks, latest tick, skipped ticks, held.
int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FOLDER SECONDS [drag]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const double runSeconds = std::strtod(argv[2], nullptr);
    const bool drag = argc > 3 && std::strcmp(argv[3], "drag") == 0;

    QApplication application(argc, argv);
    corvil::ApplyFonts();
    corvil::Form1Options options;
    options.executable = folder / "corvil";
    options.endProcess = [] {};
    corvil::Form1 form(std::move(options));
    form.show();
    while (form.windowHandle() == nullptr || !form.windowHandle()->isExposed()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    auto* timer1 = form.findChild<QTimer*>(QStringLiteral("Timer1"));
    auto* label5 = form.findChild<QLabel*>(QStringLiteral("Label5"));
    auto* tile = form.findChild<QWidget*>(QStringLiteral("Picture2(3)"));
    if (timer1 == nullptr || label5 == nullptr || tile == nullptr) {
        std::fprintf(stderr, "the main window lacks Timer1, Label5 or Picture2(3)\n");
        return 1;
    }

    // Each tick's lateness against its ideal moment, start + k * 100 ms.
    Clock::time_point start;
    int ticks = 0;
    double latest = 0;
    int skipped = 0;
    double previous = 0;
    QObject::connect(timer1, &QTimer::timeout, [&] {
        ++ticks;
        const double now = SecondsSince(start);
        latest = std::max(latest, now - ticks * kTickSeconds);
        if (now - previous > 1.5 * kTickSeconds) {
            ++skipped;
        }
        previous = now;
    });

    QTimer finish;
    finish.setSingleShot(true);
    finish.setTimerType(Qt::PreciseTimer);
    QObject::connect(&finish, &QTimer::timeout, [&] {
        const double wall = SecondsSince(start);
        const std::string reading = label5->text().toStdString();
        const double ideal =
            std::floor((wall - kCountdownSeconds) / kTickSeconds + 1e-9) * kTickSeconds;
        const bool held = QWidget::mouseGrabber() == tile;
        std::printf(
            "reading=%s ideal=%.1f wall=%.3f ta=%.0f ticks=%d latest_ms=%.1f skipped=%d "
            "held=%d\n",
            reading.c_str(), ideal, wall, static_cast<double>(form.game().attack.ta), ticks,
            latest * 1000, skipped, held ? 1 : 0);
        std::fflush(stdout);
        // The drag's own loop is still running: leave without unwinding it.
        std::_Exit(0);
    });

    start = Clock::now();
    form.mTimeAClick();
    // Half a tick past the last whole tenth, so that the tick's phase cannot blur the reading.
    finish.start(static_cast<int>((kCountdownSeconds + runSeconds + kTickSeconds / 2) * 1000));
    if (drag) {
        // A left press on the tile, never released: the game stays inside its drag loop. It comes
        // once the clock runs, since the countdown locks the tiles.
        const int afterCountdownMs = static_cast<int>((kCountdownSeconds + kTickSeconds) * 1000);
        QTimer::singleShot(afterCountdownMs, tile, [tile] {
            const QPointF at(5, 5);
            QMouseEvent press(QEvent::MouseButtonPress, at, tile->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tile, &press);
        });
    }
    return QApplication::exec();
}
