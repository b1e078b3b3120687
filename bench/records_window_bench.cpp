// The benchmark of the records window on a private X server: opening it over a hundred thousand
// stored attacks, scrolling its table, and sorting it; prints the rows of the results table and
// their notes.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>

#include "history_fill.h"
#include "records/attack_store.h"
#include "records/records_database.h"
#include "timing.h"
#include "ui/AttackChart.h"
#include "ui/AttackTableModel.h"
#include "ui/Form1.h"
#include "ui/RecordsWindow.h"
#include "ui/program_look.h"
#include "x_server.h"

namespace {

namespace fs = std::filesystem;
using corvil::bench::Clock;
using corvil::bench::Median;
using corvil::bench::MsSince;
using corvil::bench::Worst;
using corvil::records::AttackOutcome;
using corvil::records::AttackRecord;
using corvil::records::RecordsDatabase;
using corvil::records::RecordsState;

constexpr int kStored = 100000;
constexpr int kMillion = 1000000;
constexpr int kMillionOpenings = 5;
constexpr int kAttackEnds = 31;
constexpr double kMillionOpeningTargetMs = 500;
constexpr long kMillionMemoryTargetKib = 200 * 1024;
constexpr int kOpenings = 15;
constexpr int kSorts = 7;
constexpr int kWheelFrames = 600;  // ten seconds of wheel scrolling at 60 frames a second
constexpr int kRowsPerWheelStep = 3;
constexpr int kJumps = 200;
constexpr double kOpeningTargetMs = 200;
constexpr double kFrameBudgetMs = 1000.0 / 60;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "corvil_bench_records_window: %s\n", what.c_str());
    std::exit(1);
}

// A figure of this process's memory from /proc/self/status, in KiB.
long StatusKib(const char* name) {
    std::ifstream status("/proc/self/status");
    const std::string wanted = std::string(name) + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(wanted, 0) == 0) {
            return std::stol(line.substr(wanted.size()));
        }
    }
    return 0;
}

// An attack as the game stores it: one every few minutes, mostly won with three splits.
AttackRecord Attack(int index, std::mt19937& random) {
    using namespace std::chrono;
    AttackRecord attack;
    attack.startedUtc =
        corvil::records::UtcTimestamp(sys_days(year{2026} / 1 / 1) + minutes(7 * index));
    std::uniform_int_distribution<int> puzzle(20, 200);
    const int first = puzzle(random);
    const int second = first + puzzle(random);
    const int third = second + puzzle(random);
    attack.outcome = index % 10 == 0 ? AttackOutcome::TimeUp : AttackOutcome::Won;
    attack.totalTenths = attack.outcome == AttackOutcome::Won ? third : 10000;
    attack.splitTenths = attack.outcome == AttackOutcome::Won
                             ? std::vector<std::int32_t>{first, second, third}
                             : std::vector<std::int32_t>{first};
    return attack;
}

// Turns the event loop until the window's table and chart have both been painted.
class PaintWatch : public QObject {
  public:
    explicit PaintWatch(const std::vector<QWidget*>& watched)
        : left_(watched.begin(), watched.end()) {
        for (QWidget* widget : watched) {
            widget->installEventFilter(this);
        }
    }

    void Wait() {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!left_.empty()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (Clock::now() > deadline) {
                Fail("the records window was not painted within 10 s");
            }
        }
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            left_.erase(std::remove(left_.begin(), left_.end(), watched), left_.end());
        }
        return false;
    }

  private:
    std::vector<QObject*> left_;
};

}  // namespace

// Usage: corvil_bench_records_window [FOLDER]; the database is made in FOLDER (a new temporary
// one by default).
int main(int argc, char* argv[]) {
    std::string pattern =
        (fs::temp_directory_path() / "corvil-bench-records-window.XXXXXX").string();
    const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::path(mkdtemp(pattern.data()));
    fs::create_directories(work);
    const fs::path file = work / "corvil.records.sqlite";
    fs::remove(file);

    std::fprintf(stderr, "records window: storing %d and %d attacks...\n", kStored, kMillion);
    const fs::path millionFolder = work / "million";
    fs::create_directories(millionFolder);
    const fs::path millionFile = millionFolder / "corvil.records.sqlite";
    fs::remove(millionFile);
    for (const auto& [where, count] :
         {std::pair{file, kStored}, std::pair{millionFile, kMillion}}) {
        std::mt19937 random(19);
        const std::string problem = corvil::bench::FillHistory(
            where, count, [&random](int index) { return Attack(index, random); });
        if (!problem.empty()) {
            Fail("cannot store: " + problem);
        }
    }

    corvil::testing_support::PrivateXServer server("1280x1024");
    if (server.failure()) {
        Fail(*server.failure());
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    corvil::ApplyFonts();

    // A million attacks, first in the process, so that its peak memory is the window's: opened
    // as below, then attacks ended with the window open, each stored as the game stores it and
    // added to the window, to the end of the repaint of its table and chart.
    std::vector<double> millionOpening;
    std::vector<double> attackEnds, attackStores;
    long peakKib = 0;
    long residentKib = 0;
    {
        corvil::Form1Options options;
        options.executable = millionFolder / "corvil";
        options.endProcess = [] {};
        corvil::Form1 game(std::move(options));
        PaintWatch gameShown({&game});
        game.show();
        gameShown.Wait();
        for (int round = 0; round < kMillionOpenings; ++round) {
            const auto start = Clock::now();
            game.ShowRecords();
            corvil::RecordsWindow* window = game.recordsWindow();
            PaintWatch watch(
                {window->findChild<QTableView*>(QStringLiteral("attackTable"))->viewport(),
                 window->findChild<corvil::AttackChart*>()});
            watch.Wait();
            millionOpening.push_back(MsSince(start));
            if (window->model().rowCount() != kMillion) {
                Fail("the window shows " + std::to_string(window->model().rowCount()) + " attacks");
            }
        }
        corvil::RecordsWindow* window = game.recordsWindow();
        auto* table = window->findChild<QTableView*>(QStringLiteral("attackTable"));
        auto* chart = window->findChild<corvil::AttackChart*>();
        corvil::records::AttackStore store(
            [&millionFolder] { return millionFolder / "corvil.records.sqlite"; });
        std::mt19937 random(23);
        for (int k = 0; k < kAttackEnds; ++k) {
            AttackRecord attack = Attack(kMillion + k, random);
            // The game stores on the recorder's thread; the window's thread then adds the attack.
            auto start = Clock::now();
            store.Store(attack);
            if (!store.storedAlone()) {
                Fail("cannot store: " + store.database().problem());
            }
            attackStores.push_back(MsSince(start));
            start = Clock::now();
            window->AddStored(*store.storedAlone());
            table->viewport()->repaint();
            chart->repaint();
            attackEnds.push_back(MsSince(start));
        }
        peakKib = StatusKib("VmHWM");
        residentKib = StatusKib("VmRSS");
        if (window->model().rowCount() != kMillion + kAttackEnds) {
            Fail("the window shows " + std::to_string(window->model().rowCount()) + " attacks");
        }
        window->close();
    }

    // As the game opens it the first time in a run: the main window up, then "記録…" chosen,
    // which opens the database, reads and sums up every attack and shows the window, until its
    // table and chart have been painted.
    std::vector<double> opening;
    for (int round = 0; round < kOpenings; ++round) {
        corvil::Form1Options options;
        options.executable = work / "corvil";
        options.endProcess = [] {};
        corvil::Form1 game(std::move(options));
        PaintWatch gameShown({&game});
        game.show();
        gameShown.Wait();
        const auto start = Clock::now();
        game.ShowRecords();
        corvil::RecordsWindow* window = game.recordsWindow();
        PaintWatch watch({window->findChild<QTableView*>(QStringLiteral("attackTable"))->viewport(),
                          window->findChild<corvil::AttackChart*>()});
        watch.Wait();
        opening.push_back(MsSince(start));
        if (window->model().rowCount() != kStored) {
            Fail("the window shows " + std::to_string(window->model().rowCount()) + " attacks");
        }
    }

    // Scrolling the open window: each frame one step of the wheel, or a page, or a jump of the
    // scroll bar anywhere, then the table painted at once.
    RecordsDatabase database = RecordsDatabase::Open(file);
    corvil::RecordsWindow window(database, [] { return std::optional<std::int32_t>(); });
    auto* table = window.findChild<QTableView*>(QStringLiteral("attackTable"));
    PaintWatch watch({table->viewport()});
    window.show();
    watch.Wait();
    QScrollBar* bar = table->verticalScrollBar();
    std::vector<double> frames;
    const auto frame = [&](const auto& step) {
        const auto start = Clock::now();
        step();
        table->viewport()->repaint();
        QCoreApplication::processEvents();
        frames.push_back(MsSince(start));
    };
    for (int k = 0; k < kWheelFrames; ++k) {
        frame([&] { bar->setValue(bar->value() + kRowsPerWheelStep); });
    }
    for (int k = 0; k < kWheelFrames / 4; ++k) {
        frame([&] {
            QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QCoreApplication::sendEvent(table, &pageDown);
        });
    }
    std::mt19937 random(7);
    for (int k = 0; k < kJumps; ++k) {
        frame(
            [&] { bar->setValue(std::uniform_int_distribution<int>(0, bar->maximum())(random)); });
    }
    const auto dropped =
        std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > kFrameBudgetMs; });

    // Sorting every attack by its total, as a click on the header does.
    std::vector<double> sorting;
    for (int k = 0; k < kSorts; ++k) {
        const auto start = Clock::now();
        table->sortByColumn(corvil::AttackTableModel::Total,
                            k % 2 == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
        table->viewport()->repaint();
        sorting.push_back(MsSince(start));
    }

    std::printf(
        "| Records window opened, 100 000 attacks stored (ms) | %.1f | – | – | < 200 ms | "
        "%s (worst %.1f ms) |\n",
        Median(opening), Worst(opening) < kOpeningTargetMs ? "met" : "**missed**", Worst(opening));
    std::printf(
        "| Records window scrolled: frames over %.1f ms | %lld of %zu | – | – | none | %s "
        "(median frame %.2f ms, worst %.2f ms) |\n",
        kFrameBudgetMs, static_cast<long long>(dropped), frames.size(),
        dropped == 0 ? "met" : "**missed**", Median(frames), Worst(frames));
    std::printf(
        "| Records window sorted by total, 100 000 attacks (ms) | %.1f | – | – | for the "
        "record | – |\n",
        Median(sorting));
    std::printf(
        "| Records window opened, 1 000 000 attacks stored (ms) | %.1f | – | – | < 500 ms | "
        "%s (worst %.1f ms) |\n",
        Median(millionOpening),
        Worst(millionOpening) < kMillionOpeningTargetMs ? "met" : "**missed**",
        Worst(millionOpening));
    std::printf(
        "| Records window open over 1 000 000 attacks: peak memory (MiB) | %.1f | – | – | "
        "< 200 MiB | %s (resident at the end %.1f MiB) |\n",
        static_cast<double>(peakKib) / 1024,
        peakKib < kMillionMemoryTargetKib ? "met" : "**missed**",
        static_cast<double>(residentKib) / 1024);
    std::printf(
        "| An attack's end with the records window open, 1 000 000 attacks (ms) | %.2f | – | – | "
        "< 16 ms | %s (worst %.2f ms) |\n",
        Median(attackEnds), Worst(attackEnds) < 16 ? "met" : "**missed**", Worst(attackEnds));
    std::printf(
        "| Its store on the recorder's thread, 1 000 000 attacks (ms) | %.2f | – | – | for the "
        "record | – |\n",
        Median(attackStores));
    std::printf(
        "\n- The records window (`corvil_bench_records_window`, runs alone too) on its own "
        "Xvfb, its size as it opens (%d×%d px): opened %d times over a database of %d attacks, "
        "each time by a new main window's menu handler once that window was painted, from the "
        "handler's call (which opens the database, as the first opening in a run does) to the "
        "end of the first paint of the table and the chart, median with the worst beside its "
        "verdict; then scrolled %d frames of %d rows (the "
        "wheel), %d of a page and %d jumps of the scroll bar to places of a fixed seed, each "
        "frame timed from the step to the end of the table's repaint, against a frame of "
        "60 Hz; then sorted %d times by its total, to the end of the repaint.\n",
        window.width(), window.height(), kOpenings, kStored, kWheelFrames, kRowsPerWheelStep,
        kWheelFrames / 4, kJumps, kSorts);
    std::printf(
        "- The records window over 1 000 000 attacks, first in the same process: opened %d "
        "times in one main window, as above (the window read again at each opening). Then %d "
        "attacks ended with the window open: each stored first as the recorder's thread stores "
        "it (opening the database, storing, writing the log back into the file, closing; the "
        "row of its store), then timed on the window's thread from adding it to the window's "
        "table, summary and chart to the end of the table's and the chart's repaint; median with "
        "the worst beside its verdict. Peak memory is the "
        "process's `VmHWM` after all of that (the main window and the records window "
        "together).\n",
        kMillionOpenings, kAttackEnds);
    if (argc <= 1) {
        fs::remove_all(work);
    }
    return 0;
}
