// The main window keeps every attack in the records database: won, timed out or abandoned at the
// end of the game, each leaves its row; and a database that is missing, locked or damaged changes
// nothing of the game, its best time or its settings file.
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string_view>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

#include "records/attack_record.h"
#include "records/records_database.h"
#include "ui/AttackChart.h"
#include "ui/AttackTableModel.h"
#include "ui/RecordsWindow.h"
#include "ui/frmMenu.h"
#include "ui_test_support.h"

namespace corvil::test {

namespace {

namespace fs = std::filesystem;
using records::AttackOutcome;
using records::AttackRecord;

// Plays whole attacks in the real main window, by ticks and solved boards, and then looks at what
// reached the records database, the settings file and the message boxes. StoredAttacks opens the
// database anew, so it sees what is really on disk and not what the window remembers. Each test
// creates a MessageAnswerer before play starts, since the end of a game opens message boxes that
// something must close. Trouble with the database is made with a second SQLite connection that
// holds a lock, or by spoiling the file before the window exists.
std::string FileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Uses the same formatting function as the records, so the text can be compared directly with a
// stored start time.
std::string Now() {
    return records::UtcTimestamp(std::chrono::system_clock::now());
}

fs::path RecordsFile(const GameInTempFolder& folder) {
    return folder.executable().parent_path() / "corvil.records.sqlite";
}

// A database that cannot be read gives an empty list as well, so an empty result alone does not
// prove that there are no rows.
std::vector<AttackRecord> StoredAttacks(const GameInTempFolder& folder) {
    const records::RecordsDatabase database = records::RecordsDatabase::Open(RecordsFile(folder));
    return database.All().value_or(std::vector<AttackRecord>{});
}

// Answers every message box with OK and keeps its text.
class MessageAnswerer {
  public:
    // A modal box runs its own event loop and holds up the test code that caused it, but timers
    // still fire in that loop. That is how the box gets answered from within.
    MessageAnswerer() {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            // The cast gives null when no modal window is open or it is some other kind, and that
            // tick of the timer then does nothing.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // The text is taken before the click, as the click ends the box.
                texts.push_back(box->text());
                box->button(QMessageBox::Ok)->click();
            }
        });
        poll_.start(2);
    }
    std::vector<QString> texts;

  private:
    QTimer poll_;
};

// A game played from the first tick: each step is a count of ticks or a solved board.
constexpr int kSolve = -1;
// The first 30 ticks of a script run off the countdown, and times count from there: {30, 12,
// kSolve, 5, kSolve} gives splits of 12 and 17.
void Play(Form1& form, const std::vector<int>& script) {
    for (int step : script) {
        if (step == kSolve) {
            SolveAndCheck(form);
        } else {
            Ticks(form, step);
        }
    }
}

}  // namespace

class AttackRecordsTest : public QObject {
    Q_OBJECT

  private slots:
    void eachEndLeavesItsRow_data() {
        QTest::addColumn<std::vector<int>>("script");
        QTest::addColumn<QString>("end");  // "" or the road out of the game after the script
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("total");
        QTest::addColumn<std::vector<std::int32_t>>("splits");
        const int won = static_cast<int>(AttackOutcome::Won);
        const int timeUp = static_cast<int>(AttackOutcome::TimeUp);
        const int abandoned = static_cast<int>(AttackOutcome::Abandoned);
        QTest::newRow("won") << std::vector<int>{30, 12, kSolve, 5, kSolve, 3, kSolve} << QString()
                             << 1 << won << 20 << std::vector<std::int32_t>{12, 17, 20};
        QTest::newRow("timed out") << std::vector<int>{30, 50, kSolve, 9950} << QString() << 1
                                   << timeUp << 10000 << std::vector<std::int32_t>{50};
        QTest::newRow("abandoned by the close box")
            << std::vector<int>{30, 40, kSolve, 6} << QStringLiteral("close") << 1 << abandoned
            << 46 << std::vector<std::int32_t>{40};
        QTest::newRow("abandoned by 終了") << std::vector<int>{30, 7} << QStringLiteral("mend") << 1
                                           << abandoned << 7 << std::vector<std::int32_t>{};
        QTest::newRow("closed in the countdown")
            << std::vector<int>{10} << QStringLiteral("close") << 0 << abandoned << 0
            << std::vector<std::int32_t>{};
        QTest::newRow("closed after the end")
            << std::vector<int>{30, 9, kSolve, kSolve, kSolve} << QStringLiteral("close") << 1
            << won << 9 << std::vector<std::int32_t>{9, 9, 9};
    }
    void eachEndLeavesItsRow() {
        QFETCH(std::vector<int>, script);
        QFETCH(QString, end);
        QFETCH(int, rows);
        QFETCH(int, outcome);
        QFETCH(int, total);
        QFETCH(std::vector<std::int32_t>, splits);
        GameInTempFolder folder("[Data]\nXPOS=0\nYPOS=0\n");
        auto form = folder.MakeForm();
        QSignalSpy recorded(form.get(), &Form1::attackRecorded);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        MessageAnswerer messages;
        // Nothing of the database is touched to show the window.
        QVERIFY(!fs::exists(RecordsFile(folder)));

        const std::string before = Now();
        StartAttack(*form);
        Play(*form, script);
        if (end == "close") {
            form->close();
        } else if (end == "mend") {
            ChooseFromPopup(QStringLiteral("mend"));
            RightPressOn(form.get(), {3, 100});
        }
        const std::string after = Now();

        // Stored on the recorder's thread: the signal comes once the store was tried.
        QTRY_COMPARE(recorded.count(), rows);
        const std::vector<AttackRecord> stored = StoredAttacks(folder);
        QCOMPARE(static_cast<int>(stored.size()), rows);
        if (rows == 1) {
            const AttackRecord& attack = stored.front();
            QCOMPARE(static_cast<int>(attack.outcome), outcome);
            QCOMPARE(attack.totalTenths, total);
            QCOMPARE(attack.splitTenths, splits);
            QVERIFY2(before <= attack.startedUtc && attack.startedUtc <= after,
                     attack.startedUtc.c_str());
        }
    }

    void theRecordsWindowSharesTheOneDatabaseThatTheGameWrites() {
        GameInTempFolder folder("[Data]\nXPOS=0\nYPOS=0\n");
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        MessageAnswerer messages;
        records::RecordsDatabase& database = form->recordsDatabase();
        QCOMPARE(&form->recordsDatabase(), &database);
        QCOMPARE(database.state(), records::RecordsState::Ready);
        QCOMPARE(database.All()->size(), std::size_t{0});

        StartAttack(*form);
        Play(*form, {30, 9, kSolve, kSolve, kSolve});
        QTRY_COMPARE(database.All()->size(), std::size_t{1});
        QCOMPARE(&form->recordsDatabase(), &database);
    }

    // The clock set back a day between two attacks: the last ten and the chart follow the order
    // the attacks were played in, not their dates. Runs under libfaketime, whose time the test
    // sets through the file that FAKETIME_TIMESTAMP_FILE names.
    void theLastTenFollowThePlayWhenTheClockIsSetBack() {
        const char* clockFile = std::getenv("FAKETIME_TIMESTAMP_FILE");
        const char* preload = std::getenv("LD_PRELOAD");
        if (clockFile == nullptr || preload == nullptr ||
            std::string_view(preload).find("libfaketime") == std::string_view::npos) {
            QSKIP("needs libfaketime, as ctest's ui.attack_records_test.clock_set_back runs it");
        }
        struct RemoveClockFile {
            const char* path;
            ~RemoveClockFile() { fs::remove(path); }
        } removeClockFile{clockFile};
        const auto setClock = [clockFile](const char* moment) {
            std::ofstream(clockFile) << "@" << moment << "\n";
        };
        GameInTempFolder folder("[Data]\nXPOS=0\nYPOS=0\n");
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        MessageAnswerer messages;
        // Twelve won attacks of 1.0 s to 12.0 s; the last six after the clock went back a day.
        for (int attack = 0; attack < 12; ++attack) {
            setClock(attack < 6 ? "2027-01-10 12:00:00" : "2027-01-09 12:00:00");
            StartAttack(*form);
            Play(*form, {30, (attack + 1) * 10, kSolve, kSolve, kSolve});
        }
        QTRY_COMPARE(StoredAttacks(folder).size(), std::size_t{12});
        const std::vector<AttackRecord> stored = StoredAttacks(folder);
        // Newest first: the first six stored read a later day than the last six.
        QVERIFY2(stored[0].startedUtc < stored[11].startedUtc,
                 (stored[0].startedUtc + " " + stored[11].startedUtc).c_str());

        form->ShowRecords();
        RecordsWindow* window = form->recordsWindow();
        // The last ten played: 3.0 s to 12.0 s, to one decimal as every time.
        QCOMPARE(Find<QLabel>(*window, QStringLiteral("summaryMeanOfLastTen"))->text(),
                 QStringLiteral("7.5 秒"));
        const std::vector<records::ChartPoint>& series =
            Find<AttackChart>(*window, QStringLiteral("chart"))->series();
        QCOMPARE(series.size(), std::size_t{12});
        for (std::size_t k = 0; k < series.size(); ++k) {
            QCOMPARE(series[k].totalTenths, static_cast<std::int32_t>((k + 1) * 10));
        }
    }

    // The history deleted, or another file put in its place, while the game runs: the next
    // attacks go to what the path names then, and a records window open meanwhile shows that.
    void laterAttacksGoToTheFileThePathNamesNow() {
        GameInTempFolder folder("[Data]\nXPOS=0\nYPOS=0\n");
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        MessageAnswerer messages;
        StartAttack(*form);
        Play(*form, {30, 9, kSolve, kSolve, kSolve});
        QTRY_COMPARE(StoredAttacks(folder).size(), std::size_t{1});
        form->ShowRecords();

        fs::remove(RecordsFile(folder));
        for (int attack = 0; attack < 2; ++attack) {
            StartAttack(*form);
            Play(*form, {30, 12, kSolve, kSolve, kSolve});
        }
        QTRY_COMPARE(StoredAttacks(folder).size(), std::size_t{2});
        QTRY_COMPARE(form->recordsWindow()->model().rowCount(), 2);

        // A backup of one attack put in its place: the next attack is stored beside it.
        const fs::path backup = RecordsFile(folder).parent_path() / "backup.sqlite";
        {
            records::RecordsDatabase other = records::RecordsDatabase::Open(backup);
            QVERIFY(other.Add({0, Now(), AttackOutcome::TimeUp, 10000, {}}));
        }
        fs::rename(backup, RecordsFile(folder));
        StartAttack(*form);
        Play(*form, {30, 15, kSolve, kSolve, kSolve});
        QTRY_COMPARE(StoredAttacks(folder).size(), std::size_t{2});
        const std::vector<AttackRecord> stored = StoredAttacks(folder);
        QCOMPARE(static_cast<int>(stored.back().outcome), static_cast<int>(AttackOutcome::TimeUp));
        QTRY_COMPARE(form->recordsWindow()->model().rowCount(), 2);
    }

    // An attack that ends while another copy holds the database is not lost: it waits, the
    // database says why, and it is stored at the next chance.
    void anAttackMetByAHeldDatabaseIsStoredLater_data() {
        QTest::addColumn<QString>("chance");
        QTest::addColumn<int>("rows");
        QTest::newRow("the next attack's end") << QStringLiteral("attack") << 2;
        QTest::newRow("the records window's opening") << QStringLiteral("window") << 1;
        QTest::newRow("the game's end") << QStringLiteral("close") << 1;
    }
    void anAttackMetByAHeldDatabaseIsStoredLater() {
        QFETCH(QString, chance);
        QFETCH(int, rows);
        GameInTempFolder folder("[Data]\nXPOS=0\nYPOS=0\n");
        const fs::path file = RecordsFile(folder);
        QCOMPARE(records::RecordsDatabase::Open(file).state(), records::RecordsState::Ready);
        sqlite3* holder = nullptr;
        QCOMPARE(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
        QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        MessageAnswerer messages;
        StartAttack(*form);
        Play(*form, {30, 9, kSolve, kSolve, kSolve});
        QVERIFY(StoredAttacks(folder).empty());
        // What the records window shows: the latest attack is not stored yet, and why.
        QVERIFY(!form->recordsDatabase().problem().empty());
        QVERIFY(StoredAttacks(folder).empty());

        QCOMPARE(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(holder);
        if (chance == "attack") {
            StartAttack(*form);
            Play(*form, {30, 20, kSolve, kSolve, kSolve});
        } else if (chance == "window") {
            QCOMPARE(form->recordsDatabase().problem(), std::string());
        } else {
            form->close();
        }
        QTRY_COMPARE(static_cast<int>(StoredAttacks(folder).size()), rows);
        const std::vector<AttackRecord> stored = StoredAttacks(folder);
        QCOMPARE(stored.back().totalTenths, 9);
        if (rows == 2) {
            QCOMPARE(stored.front().totalTenths, 20);
        }
    }

    // The best time, its messages, the menu item and the settings file, with the database well
    // and with it broken in each way: the same throughout.
    void theGameIsTheSameWhateverBecomesOfTheDatabase_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("missing, and a folder in its place") << "folder";
        QTest::newRow("locked by another copy") << "locked";
        QTest::newRow("random bytes") << "corrupt";
        QTest::newRow("cut short") << "truncated";
    }
    void theGameIsTheSameWhateverBecomesOfTheDatabase() {
        QFETCH(QString, damage);
        // An empty damage name means an intact database; this run gives the measure for the broken
        // one.
        const Outcome well = PlayTwoAttacksAndClose({});
        const Outcome broken = PlayTwoAttacksAndClose(damage);
        QCOMPARE(well.rows, std::size_t{2});
        // The best time starts at 77 tenths. 45 ticks beat it and are announced as a new record of
        // 4.5; the 50 of the second attack do not beat 45, so only their time is shown.
        QCOMPARE(well.messages, (std::vector<QString>{QStringLiteral("新記録！：4.5秒"),
                                                      QStringLiteral("今回の記録：5.0秒")}));
        QCOMPARE(broken.messages, well.messages);
        QCOMPARE(broken.bestCaption, QStringLiteral("4.5"));
        QCOMPARE(broken.settings, well.settings);
        QVERIFY2(broken.settings.find("MAX=45") != std::string::npos, broken.settings.c_str());
        QVERIFY(broken.databaseUnchanged);
        QCOMPARE(broken.recordedSignals, 2);
    }

  private:
    // What can be seen from outside after the two attacks. `rows` is filled only for the intact
    // database and `databaseUnchanged` only for a damaged one; otherwise they keep their defaults.
    struct Outcome {
        std::vector<QString> messages;
        QString bestCaption;
        std::string settings;
        std::size_t rows = 0;
        bool databaseUnchanged = true;
        int recordedSignals = 0;
    };

    static Outcome PlayTwoAttacksAndClose(const QString& damage) {
        GameInTempFolder folder("[Data]\nXPOS=0\nYPOS=0\nMAX=77\n");
        const fs::path file = RecordsFile(folder);
        sqlite3* holder = nullptr;
        if (damage == "folder") {
            fs::create_directory(file);
        } else if (damage == "corrupt") {
            std::mt19937 random(5);
            std::string bytes(4096, '\0');
            for (char& c : bytes) {
                c = static_cast<char>(random());
            }
            std::ofstream(file, std::ios::binary) << bytes;
        } else if (damage == "locked" || damage == "truncated") {
            records::RecordsDatabase database = records::RecordsDatabase::Open(file);
            for (int k = 0; k < 300; ++k) {
                database.Add({0, "2026-01-01T00:00:00Z", AttackOutcome::Won, 100 + k, {}});
            }
        }
        if (damage == "truncated") {
            fs::resize_file(file, fs::file_size(file) / 2);
        } else if (damage == "locked") {
            sqlite3_open(file.c_str(), &holder);
            sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        }
        const std::string databaseBefore = fs::is_regular_file(file) ? FileText(file) : "";

        Outcome outcome;
        {
            auto form = folder.MakeForm();
            QSignalSpy recorded(form.get(), &Form1::attackRecorded);
            form->show();
            if (!QTest::qWaitForWindowExposed(form.get())) {
                qFatal("the window was not shown");
            }
            MessageAnswerer messages;
            StartAttack(*form);
            Play(*form, {30, 45, kSolve, kSolve, kSolve});
            StartAttack(*form);
            Play(*form, {30, 50, kSolve, kSolve, kSolve});
            form->close();
            // The signals of the recorder's thread come through the event loop; their count below
            // says whether they all came.
            static_cast<void>(QTest::qWaitFor([&recorded] { return recorded.count() >= 2; }));
            outcome.messages = messages.texts;
            outcome.bestCaption = form->menuForm().Item("t")->text();
            outcome.recordedSignals = static_cast<int>(recorded.count());
        }
        if (holder != nullptr) {
            sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
        }
        outcome.settings = FileText(folder.settingsFile());
        if (damage.isEmpty()) {
            outcome.rows = StoredAttacks(folder).size();
        } else if (damage == "folder") {
            outcome.databaseUnchanged = fs::is_directory(file) && fs::is_empty(file);
        } else if (damage == "locked") {
            outcome.databaseUnchanged = StoredAttacks(folder).size() == 300;
        } else {
            outcome.databaseUnchanged = FileText(file) == databaseBefore;
        }
        return outcome;
    }
};

}  // namespace corvil::test

// Supplies main with the application object and runs the private slots, each with the rows of its
// _data slot if it has one. The .moc file has to be included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_MAIN(corvil::test::AttackRecordsTest)
#include "attack_records_test.moc"
