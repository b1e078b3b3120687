// The benchmark of the attack history: storing one attack, opening and reading a history of a
// hundred thousand, summing it up, and an attack's end over two million; prints the rows of the
// results table and their notes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "history_fill.h"
#include "records/attack_history.h"
#include "records/attack_recorder.h"
#include "records/daily_results.h"
#include "records/records_database.h"
#include "records/sqlite_library.h"
#include "timing.h"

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
constexpr int kRecordings = 200;
constexpr int kOpenings = 15;
constexpr double kRecordingTargetMs = 5;
constexpr int kLarge = 2000000;
constexpr int kRuns = 7;
constexpr int kLaterEnds = 31;
// An attack's end holds the window no longer than a frame.
// A player's lifetime of attacks, one in a thousand of them daily, and the end of a daily attack
// against it: an attack's end stays within a frame of 60 Hz.
constexpr int kLifetime = 2000000;
constexpr int kDailyEvery = 1000;
constexpr int kDailyEnds = 31;
constexpr double kAttackEndTargetMs = 16;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "corvil_bench_records: %s\n", what.c_str());
    std::exit(1);
}

// An attack as the game stores it: started at `index` seconds past a day, won with three
// splits most of the time.
AttackRecord Attack(int index) {
    using namespace std::chrono;
    AttackRecord attack;
    attack.startedUtc =
        corvil::records::UtcTimestamp(sys_days(year{2026} / 1 / 1) + seconds(index));
    attack.outcome = index % 5 == 0 ? AttackOutcome::TimeUp : AttackOutcome::Won;
    attack.totalTenths = attack.outcome == AttackOutcome::Won ? 300 + index % 900 : 10000;
    attack.splitTenths = {100 + index % 90, 200 + index % 300, attack.totalTenths};
    return attack;
}

// An attack of a lifetime: every thousandth a daily one, a day after the daily one before.
AttackRecord LifetimeAttack(int index) {
    using namespace std::chrono;
    AttackRecord attack = Attack(index);
    if (index % kDailyEvery == 0) {
        attack.kind = corvil::AttackKind::Daily;
        attack.outcome = AttackOutcome::Won;
        attack.totalTenths = 412;
        attack.splitTenths = {123, 273, 412};
        const year_month_day date{sys_days(year{2020} / 1 / 1) + days(index / kDailyEvery)};
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
        attack.localDate = text;
    }
    attack.puzzleCodes = {"K7MQ2XWR", "P3HT9CNA", "Z4FJ6EUD"};
    return attack;
}

RecordsDatabase OpenReady(const fs::path& file) {
    RecordsDatabase database = RecordsDatabase::Open(file);
    if (database.state() != RecordsState::Ready) {
        Fail("cannot open " + file.string() + ": " + database.problem());
    }
    return database;
}

}  // namespace

// Usage: corvil_bench_records [FOLDER]; the database is made in FOLDER (a new temporary one by
// default), which should lie on the disk where the game keeps its files.
int main(int argc, char* argv[]) {
    std::string pattern = (fs::temp_directory_path() / "corvil-bench-records.XXXXXX").string();
    const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::path(mkdtemp(pattern.data()));
    const fs::path file = work / "corvil.records.sqlite";
    fs::remove(file);

    // Once a run, before the first database opens: the game's first attack pays it.
    const auto loadStart = Clock::now();
    if (corvil::records::Sqlite() == nullptr) {
        Fail(std::string("cannot load ") + corvil::records::SqliteLibraryFile());
    }
    const double loadMs = MsSince(loadStart);

    std::fprintf(stderr, "records: storing %d attacks...\n", kStored);
    if (const std::string problem = corvil::bench::FillHistory(file, kStored, Attack);
        !problem.empty()) {
        Fail("cannot store: " + problem);
    }

    // One attack at a time, as the game stores them, into the history of a hundred thousand.
    std::vector<double> recording;
    {
        RecordsDatabase database = OpenReady(file);
        for (int k = 0; k < kRecordings; ++k) {
            const auto start = Clock::now();
            if (!database.Add(Attack(kStored + k))) {
                Fail("cannot store: " + database.problem());
            }
            recording.push_back(MsSince(start));
        }
    }
    // The first attack of a run loads SQLite and opens the database too.
    std::vector<double> firstRecording;
    for (int k = 0; k < kOpenings; ++k) {
        const auto start = Clock::now();
        RecordsDatabase database = OpenReady(file);
        if (!database.Add(Attack(kStored + kRecordings + k))) {
            Fail("cannot store: " + database.problem());
        }
        firstRecording.push_back(loadMs + MsSince(start));
    }
    // What the records window needs: open, read every attack into its history, sum them up.
    std::vector<double> reading, summing;
    std::size_t read = 0;
    for (int k = 0; k < kOpenings; ++k) {
        const auto start = Clock::now();
        const RecordsDatabase database = OpenReady(file);
        corvil::records::AttackHistory history;
        if (!corvil::records::ReadHistory(database, history)) {
            Fail("cannot read: " + database.problem());
        }
        reading.push_back(MsSince(start));
        read = history.size();
        const auto summed = Clock::now();
        const corvil::records::AttackSummary summary = history.Summary();
        const std::vector<corvil::records::ChartBar> bars = history.ChartBars();
        summing.push_back(MsSince(summed));
        if (summary.run != static_cast<int>(read) || bars.empty()) {
            Fail("the figures do not add up");
        }
    }

    // An attack's end over two million stored, as the game ends one with the records window
    // closed: the recorder hands the attack to its own thread, which opens and checks the file
    // and stores it; the time the window waits for the database after that is the store's.
    const fs::path largeFolder = work / "large";
    fs::create_directories(largeFolder);
    const fs::path largeFile = largeFolder / "corvil.records.sqlite";
    fs::remove(largeFile);
    std::fprintf(stderr, "records: storing %d attacks...\n", kLarge);
    if (const std::string problem = corvil::bench::FillHistory(largeFile, kLarge, Attack);
        !problem.empty()) {
        Fail("cannot store: " + problem);
    }
    std::vector<double> largeOpening, firstEnd, firstStore, laterEnd, laterStore;
    const auto endAnAttack = [](corvil::records::AttackRecorder& recorder,
                                std::vector<double>& ends, std::vector<double>& stores) {
        recorder.Take({corvil::AttackEventKind::PassedCountdown, 0});
        for (const std::int32_t answer : {100, 200, 300}) {
            recorder.Take({corvil::AttackEventKind::Answered, answer});
        }
        auto start = Clock::now();
        recorder.Take({corvil::AttackEventKind::Won, 300});
        ends.push_back(MsSince(start));
        start = Clock::now();
        if (recorder.database().state() != RecordsState::Ready) {
            Fail("cannot store: " + recorder.database().problem());
        }
        stores.push_back(MsSince(start));
    };
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        if (RecordsDatabase::Open(largeFile).state() != RecordsState::Ready) {
            Fail("cannot open " + largeFile.string());
        }
        largeOpening.push_back(MsSince(start));
        corvil::records::AttackRecorder recorder(largeFolder / "corvil", [] {});
        endAnAttack(recorder, firstEnd, firstStore);
    }
    {
        corvil::records::AttackRecorder recorder(largeFolder / "corvil", [] {});
        for (int k = 0; k < kLaterEnds; ++k) {
            endAnAttack(recorder, laterEnd, laterStore);
        }
    }
    // The end of a daily attack in a lifetime's history: it is stored, the daily attacks alone
    // are read through their index, and the day's result, the streak and the line follow.
    const fs::path lifetime = work / "lifetime.records.sqlite";
    fs::remove(lifetime);
    std::fprintf(stderr, "records: storing %d attacks, one in %d daily...\n", kLifetime,
                 kDailyEvery);
    if (const std::string problem = corvil::bench::FillHistory(lifetime, kLifetime, LifetimeAttack);
        !problem.empty()) {
        Fail("cannot store: " + problem);
    }
    std::vector<double> dailyReading, dailyEnd;
    std::size_t dailyRead = 0;
    for (int k = 0; k < kDailyEnds; ++k) {
        AttackRecord ended = LifetimeAttack((kLifetime / kDailyEvery + k) * kDailyEvery);
        const auto start = Clock::now();
        RecordsDatabase database = OpenReady(lifetime);
        if (!database.Add(ended)) {
            Fail("cannot store: " + database.problem());
        }
        ended.id = database.lastAddedId();
        const auto readStart = Clock::now();
        const auto daily = database.Daily();
        if (!daily) {
            Fail("cannot read the daily attacks: " + database.problem());
        }
        dailyReading.push_back(MsSince(readStart));
        const bool replay = corvil::records::IsReplay(corvil::records::DayResultsOf(*daily), ended);
        const int streak = corvil::records::CurrentStreak(*daily, ended.localDate);
        const std::string line = corvil::records::ResultLine(ended, replay, streak);
        dailyEnd.push_back(MsSince(start));
        dailyRead = daily->size();
        if (replay || streak != static_cast<int>(dailyRead) || line.empty()) {
            Fail("the daily attacks do not add up");
        }
    }
    fs::remove(lifetime);

    const auto row = [](const char* name, double ms, const char* target, const char* verdict) {
        std::printf("| %s | %.2f | – | – | %s | %s |\n", name, ms, target, verdict);
    };
    const auto verdict = [](const std::vector<double>& times) {
        char text[64];
        std::snprintf(text, sizeof text, "%s (worst %.2f ms)",
                      Worst(times) < kRecordingTargetMs ? "met" : "**missed**", Worst(times));
        return std::string(text);
    };
    row("Recording an attack, 100 000 stored (ms)", Median(recording), "< 5 ms",
        verdict(recording).c_str());
    row("Recording the first attack of a run, SQLite loaded and the database opened (ms)",
        Median(firstRecording), "< 5 ms", verdict(firstRecording).c_str());
    row("Opening and reading 100 000 stored attacks (ms)", Median(reading), "for the record", "–");
    row("Summary and chart series of 100 000 attacks (ms)", Median(summing), "for the record", "–");
    const auto endVerdict = [](const std::vector<double>& times) {
        char text[64];
        std::snprintf(text, sizeof text, "%s (worst %.2f ms)",
                      Worst(times) < kAttackEndTargetMs ? "met" : "**missed**", Worst(times));
        return std::string(text);
    };
    row("An attack's end, 2 000 000 stored, records window closed: the first of a run (ms)",
        Median(firstEnd), "< 16 ms", endVerdict(firstEnd).c_str());
    row("An attack's end, 2 000 000 stored, records window closed: a later one (ms)",
        Median(laterEnd), "< 16 ms", endVerdict(laterEnd).c_str());
    row("Its store on the recorder's thread, 2 000 000 stored: the first of a run (ms)",
        Median(firstStore), "for the record", "–");
    row("Its store on the recorder's thread, 2 000 000 stored: a later one (ms)",
        Median(laterStore), "for the record", "–");
    row("Opening and checking a history of 2 000 000 attacks (ms)", Median(largeOpening),
        "for the record", "–");
    row("Reading the daily attacks, 2 000 000 stored (ms)", Median(dailyReading), "< 16 ms",
        endVerdict(dailyReading).c_str());
    row("A daily attack's end: stored, the daily attacks read, its result, streak and line, "
        "2 000 000 stored (ms)",
        Median(dailyEnd), "< 16 ms", endVerdict(dailyEnd).c_str());
    std::printf(
        "\n- The attack history (`corvil_bench_records`, runs alone too): a database of %d "
        "attacks in the temporary folder, then %d attacks stored one by one through one "
        "database object, each store opening the file, writing the log back into it and closing "
        "it, and %d times the first attack of a run (opening, then storing, each with "
        "the %.2f ms that loading libsqlite3 took once at the start) and the records window's "
        "reading (opening, every attack read into its history: %zu, then summed up and charted "
        "as the window does); medians, with "
        "the worst recording beside its verdict. The game loads SQLite and opens the database "
        "at the end of the first attack or when the records window opens, never before its "
        "window is shown, so start-up above includes none of it.\n",
        kStored, kRecordings, kOpenings, loadMs, read);
    std::printf(
        "- An attack's end over a history of %d attacks (%.0f MiB), the records window closed, "
        "through the game's recorder: %d times the first of a run (a new recorder), then %d "
        "later ends through one recorder; medians, the worst beside the verdict. The end is "
        "the won attack handed to the recorder, which stores it on its own thread; its store "
        "is the time from then until the database can be used again (opening and checking the "
        "file, storing, writing the log back into the file, syncing it to the disk, closing), "
        "and the last row the opening and the check alone.\n",
        kLarge, static_cast<double>(fs::file_size(largeFile)) / (1024 * 1024), kRuns, kLaterEnds);
    std::printf(
        "- The daily attacks (`corvil_bench_records`): a database of %d attacks, one in %d of "
        "them daily, on days in a row; then %d daily attacks ended one by one, each opening the "
        "file and storing the attack, reading the daily attacks alone through their index (%zu "
        "at the last), and working out the day's result, the streak and the line to share; "
        "medians, with the worst beside each verdict.\n",
        kLifetime, kDailyEvery, kDailyEnds, dailyRead);
    if (argc <= 1) {
        fs::remove_all(work);
    }
    return 0;
}
