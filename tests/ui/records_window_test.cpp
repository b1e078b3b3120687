// Tests of the records window on a database of known attacks: the summary, the table, sorting,
// the keyboard, the CSV export, clearing and what it shows of a database it cannot use.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/mount.h>

#include <QClipboard>

#include "records/csv_export.h"
#include "records/daily_results.h"
#include "records/records_database.h"
#include "ui/Announcer.h"
#include "ui/AttackChart.h"
#include "ui/AttackTableModel.h"
#include "ui/RecordsWindow.h"
#include "ui/frmMenu.h"
#include "ui/layout.h"
#include "ui/records_look.h"
#include "ui_test_support.h"

// Each window test stores a fixed set of attacks in an SQLite file in a temporary folder, opens a
// records window on it and compares the widgets, found by object name, with values worked out by
// hand. Tests that go through the menu start the whole game form on a temporary settings folder,
// while the chart tests hand a series straight to the chart and read back its pixels. The window
// shows what it last read, so a change made behind it appears after Reload or a new show. Dialogs
// block, so their answers are set up before the call that opens them. The chart series travels
// through test data columns, which needs the metatype declared here.
Q_DECLARE_METATYPE(std::vector<corvil::records::ChartPoint>)

namespace corvil::test {

namespace {

using records::AttackOutcome;
using records::AttackRecord;

// Five attacks in the order they were run; the clock's times in tenths.
const std::vector<AttackRecord> kFixture = {
    {0, "2026-12-01T10:00:00Z", AttackOutcome::Won, 412, {100, 250, 412}},
    {0, "2026-12-02T11:30:00Z", AttackOutcome::TimeUp, 10000, {300}},
    {0, "2026-12-03T09:15:30Z", AttackOutcome::Won, 380, {120, 240, 380}},
    {0, "2026-12-04T23:59:59Z", AttackOutcome::Abandoned, 55, {}},
    {0, "2026-12-05T00:00:00Z", AttackOutcome::Won, 500, {150, 300, 500}},
};

// The rows as the table shows them, newest first, in Tokyo's time (the test's TZ): each puzzle's
// own time, not the clock at its answer.
const QList<QStringList> kRowsNewestFirst = {
    {"5", "2026-12-05 09:00:00", "クリア", "50.0", "15.0", "15.0", "20.0", "通常"},
    {"4", "2026-12-05 08:59:59", "中断", "5.5", "", "", "", "通常"},
    {"3", "2026-12-03 18:15:30", "クリア", "38.0", "12.0", "12.0", "14.0", "通常"},
    {"2", "2026-12-02 20:30:00", "時間切れ", "1000.0", "30.0", "", "", "通常"},
    {"1", "2026-12-01 19:00:00", "クリア", "41.2", "10.0", "15.0", "16.2", "通常"},
};

std::filesystem::path PathOf(const QTemporaryDir& folder, const char* name) {
    return std::filesystem::path(folder.path().toStdString()) / name;
}

// Stores the attacks oldest first, so a test that expects the newest on top also proves that the
// order is turned over. It returns a value, so the QVERIFY macros, which leave by a bare return,
// cannot be used here; qFatal ends the whole run instead of letting tests go on with half a
// history.
records::RecordsDatabase FixtureDatabase(const std::filesystem::path& path) {
    records::RecordsDatabase database = records::RecordsDatabase::Open(path);
    for (const AttackRecord& attack : kFixture) {
        if (!database.Add(attack)) {
            qFatal("the fixture could not be stored: %s", database.problem().c_str());
        }
    }
    return database;
}

// Reads one row as text in the given role, so the same helper serves the visible cells and the
// screen reader's words. A cell with no data and a cell with an empty string both come out as "".
QStringList Row(const QAbstractItemModel& model, int row, int role = Qt::DisplayRole) {
    QStringList cells;
    for (int column = 0; column < model.columnCount(); ++column) {
        cells << model.data(model.index(row, column), role).toString();
    }
    return cells;
}

// Follows the model's present order, so the result changes with each sort.
QList<QStringList> Rows(const QAbstractItemModel& model) {
    QList<QStringList> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        rows << Row(model, row);
    }
    return rows;
}

// The label is dereferenced without a check, so the name must be the object name of a label in the
// window.
QString Figure(const QWidget& window, const char* name) {
    return Find<QLabel>(window, QLatin1String(name))->text();
}

// Binary mode keeps the line ends as they are on disk, which the byte comparison of the export
// depends on. A file that is not there reads as an empty string.
std::string FileBytes(const QString& path) {
    std::ifstream file(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The pattern's second star also catches a temporary file beside the target, such as
// "out.csv.a1b2", and Hidden catches one whose name starts with a dot. Folders are not counted, so
// a folder called "taken.csv" does not appear in the result.
QStringList CsvFiles(const QTemporaryDir& folder) {
    return QDir(folder.path()).entryList({QStringLiteral("*.csv*")}, QDir::Files | QDir::Hidden);
}

// Writes a schema version into a database file, as a newer game would leave it.
void SetUserVersion(const std::filesystem::path& path, int version) {
    sqlite3* connection = nullptr;
    QCOMPARE(sqlite3_open(path.c_str(), &connection), SQLITE_OK);
    const std::string sql = "PRAGMA user_version = " + std::to_string(version);
    QCOMPARE(sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(connection);
}

void ClickHeader(QTableView& table, int column) {
    QHeaderView* header = table.horizontalHeader();
    // The position is relative to the viewport, where the click is sent too. The middle of the
    // section keeps clear of its edges, where a press would start resizing the column: a section
    // at 100 that is 80 wide is clicked at 140.
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

// Chooses "記録…" from the best-time submenu of the open popup, as the keyboard would.
void ChooseRecordsFromPopup() {
    // Only sets up the answer; the caller opens the popup afterwards. Return acts on the active
    // action, so the submenu is popped up and its entry made active before the key is sent.
    WhenPopupOpens([](QMenu* menu) {
        auto* tac = menu->findChild<QMenu*>(QStringLiteral("tac"));
        menu->setActiveAction(tac->menuAction());
        tac->popup(menu->mapToGlobal(QPoint(menu->width(), 0)));
        tac->setActiveAction(tac->findChild<QAction*>(QStringLiteral("mRecords")));
        QTest::keyClick(tac, Qt::Key_Return);
    });
}

QList<RecordsWindow*> OpenRecordsWindows() {
    QList<RecordsWindow*> open;
    // The application's list also holds hidden top-level widgets, so a window that was closed but
    // not yet deleted is left out by the visibility check.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* records = qobject_cast<RecordsWindow*>(window); records && records->isVisible()) {
            open << records;
        }
    }
    return open;
}

// Wins a time attack of the zero random source: tile s in slot s solves every puzzle. The new
// best time's message is answered with OK.
void WinAnAttack(Form1& form) {
    // The message box runs its own event loop, in which this timer still fires, so it can press OK
    // while the call that opened the box is waiting. It does nothing while no message box is open,
    // and it stops when it goes out of scope.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start(5);
    form.mTimeAClick();
    // The ticks are called directly instead of waiting for the form's timer, so the number given
    // here does not depend on the speed of the machine.
    for (int tick = 0; tick < 35; ++tick) {
        form.Timer1Timer();
    }
    for (int puzzle = 0; puzzle < 3; ++puzzle) {
        for (int s = 0; s < kSlotCount; ++s) {
            const TwipPoint corner = layout::kSlotCorners[s];
            // Slot corners are in twips, 15 to a pixel at 96 dpi, and the drag wants pixels. A
            // corner at 1500, 3000 becomes 100, 200, and the added 9, 9 moves the drop point
            // inside the slot instead of onto its corner.
            DragTile(form, s, QPoint(corner.x, corner.y) / 15 + QPoint(9, 9));
        }
        form.Command1Click();
        form.Timer1Timer();
    }
}

}  // namespace

class RecordsWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { ApplyFonts(); }

    void showsTheSummaryAndEveryAttackNewestFirst() {
        QTemporaryDir folder;
        records::RecordsDatabase database = FixtureDatabase(PathOf(folder, "r.sqlite"));
        RecordsWindow window(database, [] { return std::optional<std::int32_t>(355); });
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("記録"));
        QVERIFY(!window.isModal());
        QVERIFY(!Find<QLabel>(window, QStringLiteral("problemLine"))->isVisible());
        const QList<std::pair<const char*, QString>> figures = {
            {"summaryRun", "5"},
            {"summaryWon", "3"},
            {"summaryBest", "38.0 秒"},
            {"summaryMedian", "41.2 秒"},
            // Every time to one decimal, the means too (43.066...).
            {"summaryMean", "43.1 秒"},
            {"summaryMeanOfLastTen", "43.1 秒"},
            // The game's own best time, which the history neither decides nor changes.
            {"summaryBestSoFar", "35.5 秒"},
        };
        for (const auto& [name, value] : figures) {
            QCOMPARE(Figure(window, name), value);
        }
        // The won attacks under the table's word for them; the two best times each named for
        // what it is.
        const QList<std::pair<const char*, QString>> readings = {
            {"summaryWon", "クリア: 3"},
            {"summaryBest", "この記録の最速: 38.0 秒"},
            {"summaryBestSoFar", "ﾀｲﾑｱﾀｯｸ時の最速秒数: 35.5 秒"},
        };
        for (const auto& [name, reading] : readings) {
            QCOMPARE(Find<QLabel>(window, QLatin1String(name))->accessibleName(), reading);
        }
        QStringList captions;
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (label->buddy() != nullptr) {
                captions << label->text();
            }
        }
        QVERIFY(captions.contains(QStringLiteral("クリア")));
        QVERIFY(!captions.contains(QStringLiteral("成功")));

        auto* table = Find<QTableView>(window, QStringLiteral("attackTable"));
        const QAbstractItemModel& model = *table->model();
        QCOMPARE(Rows(model), kRowsNewestFirst);
        QStringList headers;
        for (int column = 0; column < model.columnCount(); ++column) {
            headers << model.headerData(column, Qt::Horizontal).toString();
        }
        QCOMPARE(headers, (QStringList{"回", "日時", "結果", "合計 (秒)", "1問目 (秒)",
                                       "2問目 (秒)", "3問目 (秒)", "種類"}));
        // A screen reader hears a word for an empty cell, not silence.
        QCOMPARE(Row(model, 1, Qt::AccessibleTextRole),
                 (QStringList{"4", "2026-12-05 08:59:59", "中断", "5.5", "なし", "なし", "なし",
                              "通常"}));
        QVERIFY(model.data(model.index(0, AttackTableModel::Total), Qt::TextAlignmentRole)
                    .value<Qt::Alignment>() &
                Qt::AlignRight);

        // The chart has the won attacks in the order they were run, each with the best so far,
        // numbered as the table's "回" numbers them.
        const auto& series = Find<AttackChart>(window, QStringLiteral("chart"))->series();
        QCOMPARE(series.size(), std::size_t{3});
        const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {
            {412, 412}, {380, 380}, {500, 380}};
        QStringList wonNumbers;
        for (int row = model.rowCount(); row-- > 0;) {
            if (model.data(model.index(row, AttackTableModel::Outcome)) ==
                QStringLiteral("クリア")) {
                wonNumbers << model.data(model.index(row, AttackTableModel::Number)).toString();
            }
        }
        QCOMPARE(wonNumbers, (QStringList{"1", "3", "5"}));
        for (std::size_t i = 0; i < series.size(); ++i) {
            QCOMPARE(std::make_pair(series[i].totalTenths, series[i].bestSoFarTenths), expected[i]);
            QCOMPARE(QString::number(series[i].number), wonNumbers[static_cast<qsizetype>(i)]);
        }
    }

    void showsEveryTimeToOneDecimal_data() {
        QTest::addColumn<QList<int>>("wonTotals");  // in tenths, in the order run
        QTest::addColumn<QString>("median");
        QTest::addColumn<QString>("mean");
        // A mean of 37.45 beside a median of 37.5 read as two different times.
        QTest::newRow("a half") << QList<int>{374, 375} << "37.5 秒"
                                << "37.5 秒";
        QTest::newRow("a third") << QList<int>{100, 101, 101} << "10.1 秒"
                                 << "10.1 秒";
        QTest::newRow("below a second") << QList<int>{1, 2} << "0.2 秒"
                                        << "0.2 秒";
        QTest::newRow("two thirds") << QList<int>{412, 380, 500} << "41.2 秒"
                                    << "43.1 秒";
    }
    void showsEveryTimeToOneDecimal() {
        QFETCH(QList<int>, wonTotals);
        QFETCH(QString, median);
        QFETCH(QString, mean);
        QTemporaryDir folder;
        records::RecordsDatabase database =
            records::RecordsDatabase::Open(PathOf(folder, "r.sqlite"));
        // An abandoned attack among them counts in none of the figures of time.
        QVERIFY(database.Add({0, "2026-12-01T10:00:00Z", AttackOutcome::Abandoned, 24, {}}));
        for (const int total : wonTotals) {
            QVERIFY(database.Add({0, "2026-12-01T10:00:00Z", AttackOutcome::Won, total, {}}));
        }
        RecordsWindow window(database, {});
        window.show();
        QCOMPARE(Figure(window, "summaryMedian"), median);
        QCOMPARE(Figure(window, "summaryMean"), mean);
        QCOMPARE(Figure(window, "summaryMeanOfLastTen"), mean);
    }

    // The daily attacks stand apart in the table, the streaks count their days' results, and a
    // day's result, or a replay, copies as its line by the button and by Ctrl+C.
    void tellsTheDailyAttacksApartAndCopiesTheirLines() {
        using namespace std::chrono;
        const auto daysAgo = [](int days) {
            return records::LocalDate(system_clock::now() - hours(24 * days));
        };
        struct Played {
            int daysAgo;  // -1: an ordinary attack
            AttackOutcome outcome;
        };
        // In the order stored: four days won, a day missed, three won up to yesterday (one of
        // them replayed after it), nothing yet today.
        const std::vector<Played> played = {
            {9, AttackOutcome::Won}, {8, AttackOutcome::Won},    {7, AttackOutcome::Won},
            {6, AttackOutcome::Won}, {4, AttackOutcome::TimeUp}, {3, AttackOutcome::Won},
            {2, AttackOutcome::Won}, {-1, AttackOutcome::Won},   {1, AttackOutcome::Won},
            {1, AttackOutcome::Won},
        };
        QTemporaryDir folder;
        records::RecordsDatabase database =
            records::RecordsDatabase::Open(PathOf(folder, "r.sqlite"));
        for (std::size_t k = 0; k < played.size(); ++k) {
            AttackRecord attack{0,
                                "2026-12-0" + std::to_string(k) + "T00:00:00Z",
                                played[k].outcome,
                                412,
                                {123, 273, 412}};
            if (played[k].outcome != AttackOutcome::Won) {
                attack = {0, attack.startedUtc, played[k].outcome, 10000, {5005}};
            }
            if (played[k].daysAgo >= 0) {
                attack.kind = AttackKind::Daily;
                attack.localDate = daysAgo(played[k].daysAgo);
                attack.puzzleCodes = {"K7MQ2XWR", "P3HT9CNA", "Z4FJ6EUD"};
            }
            QVERIFY2(database.Add(attack), database.problem().c_str());
        }
        RecordsWindow window(database, {});
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const AttackTableModel& model = window.model();
        QStringList kinds;
        for (int row = 0; row < model.rowCount(); ++row) {
            kinds << model.data(model.index(row, AttackTableModel::Kind)).toString();
        }
        QCOMPARE(kinds, (QStringList{"再挑戦", "今日", "通常", "今日", "今日", "今日", "今日",
                                     "今日", "今日", "今日"}));
        QCOMPARE(Figure(window, "summaryCurrentStreak"), QStringLiteral("3 日"));
        QCOMPARE(Figure(window, "summaryLongestStreak"), QStringLiteral("4 日"));
        QCOMPARE(Find<QLabel>(window, QStringLiteral("summaryCurrentStreak"))->accessibleName(),
                 QStringLiteral("今日までの連続日数: 3 日"));

        auto* table = Find<QTableView>(window, QStringLiteral("attackTable"));
        auto* copy = Find<QPushButton>(window, QStringLiteral("copyResultButton"));
        QClipboard* clipboard = QGuiApplication::clipboard();
        const QString yesterday = QString::fromStdString(daysAgo(1));
        // Yesterday's result, with the streak it made.
        table->setCurrentIndex(model.index(1, 0));
        QVERIFY(copy->isEnabled());
        QTest::mouseClick(copy, Qt::LeftButton);
        const QString line =
            "Corvil 今日のﾀｲﾑｱﾀｯｸ " + yesterday + " 41.2秒 (12.3 / 15.0 / 13.9) 3日連続";
        QCOMPARE(clipboard->text(), line);
        QCOMPARE(Figure(window, "statusLine"), "コピーしました: " + line);
        QTRY_VERIFY_WITH_TIMEOUT(window.findChild<AnnouncementWidget*>() &&
                                     window.findChild<AnnouncementWidget*>()->accessibleName() ==
                                         "コピーしました: " + line,
                                 5000);
        // Its replay, by the keyboard: said to be one, with no streak.
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Up);
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(),
                 "Corvil 今日のﾀｲﾑｱﾀｯｸ " + yesterday + " 再挑戦 41.2秒 (12.3 / 15.0 / 13.9)");
        // An ordinary attack has no line: the button waits, and Ctrl+C copies nothing.
        QTest::keyClick(table, Qt::Key_Down);
        QTest::keyClick(table, Qt::Key_Down);
        QCOMPARE(table->currentIndex().row(), 2);
        QVERIFY(!copy->isEnabled());
        clipboard->setText(QStringLiteral("kept"));
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("kept"));
        QTRY_VERIFY_WITH_TIMEOUT(window.findChild<AnnouncementWidget*>() &&
                                     window.findChild<AnnouncementWidget*>()->accessibleName() ==
                                         QStringLiteral("今日のﾀｲﾑｱﾀｯｸの行を選んでください"),
                                 5000);
        // Sorted by kind, the ordinary attacks first, then each day's result before its replay.
        ClickHeader(*table, AttackTableModel::Kind);
        QCOMPARE(model.data(model.index(0, AttackTableModel::Kind)).toString(),
                 QStringLiteral("通常"));
        QCOMPARE(model.data(model.index(model.rowCount() - 1, AttackTableModel::Kind)).toString(),
                 QStringLiteral("再挑戦"));
    }

    void readsTheDatabaseAgainEachTimeItIsShownOrReloaded() {
        QTemporaryDir folder;
        records::RecordsDatabase database = FixtureDatabase(PathOf(folder, "r.sqlite"));
        RecordsWindow window(database, {});
        window.show();
        QCOMPARE(window.model().rowCount(), 5);
        QVERIFY(database.Add({0, "2026-12-06T08:00:00Z", AttackOutcome::Won, 300, {90, 200, 300}}));
        window.Reload();
        QCOMPARE(window.model().rowCount(), 6);
        QCOMPARE(Row(window.model(), 0).mid(1, 3),
                 (QStringList{"2026-12-06 17:00:00", "クリア", "30.0"}));
        QCOMPARE(Figure(window, "summaryBest"), QStringLiteral("30.0 秒"));
        QCOMPARE(Figure(window, "summaryBestSoFar"), QStringLiteral("--"));
        window.hide();
        QVERIFY(database.Add({0, "2026-12-07T08:00:00Z", AttackOutcome::TimeUp, 10000, {}}));
        window.show();
        QCOMPARE(window.model().rowCount(), 7);
    }

    void sortsByAHeaderClickAndByEnterOnACell_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("firstClick");  // the column's cells, top to bottom
        QTest::addColumn<QStringList>("secondClick");
        QTest::newRow("number") << int(AttackTableModel::Number)
                                << QStringList{"5", "4", "3", "2", "1"}
                                << QStringList{"1", "2", "3", "4", "5"};
        QTest::newRow("date") << int(AttackTableModel::Date)
                              << QStringList{"2026-12-05 09:00:00", "2026-12-05 08:59:59",
                                             "2026-12-03 18:15:30", "2026-12-02 20:30:00",
                                             "2026-12-01 19:00:00"}
                              << QStringList{"2026-12-01 19:00:00", "2026-12-02 20:30:00",
                                             "2026-12-03 18:15:30", "2026-12-05 08:59:59",
                                             "2026-12-05 09:00:00"};
        QTest::newRow("outcome") << int(AttackTableModel::Outcome)
                                 << QStringList{"クリア", "クリア", "クリア", "時間切れ", "中断"}
                                 << QStringList{"中断", "時間切れ", "クリア", "クリア", "クリア"};
        // By the number, not the text: "1000.0" is the slowest, not the first. The unfinished
        // attacks stand after every won one in either order, the 5.5 s "中断" too.
        QTest::newRow("total") << int(AttackTableModel::Total)
                               << QStringList{"38.0", "41.2", "50.0", "5.5", "1000.0"}
                               << QStringList{"50.0", "41.2", "38.0", "1000.0", "5.5"};
        // Each puzzle's own time; after the won attacks the timed-out one that answered the
        // puzzle, and last the attacks that never did.
        QTest::newRow("first puzzle")
            << int(AttackTableModel::Puzzle1) << QStringList{"10.0", "12.0", "15.0", "30.0", ""}
            << QStringList{"15.0", "12.0", "10.0", "30.0", ""};
        QTest::newRow("second puzzle")
            << int(AttackTableModel::Puzzle2) << QStringList{"12.0", "15.0", "15.0", "", ""}
            << QStringList{"15.0", "15.0", "12.0", "", ""};
        QTest::newRow("third puzzle")
            << int(AttackTableModel::Puzzle3) << QStringList{"14.0", "16.2", "20.0", "", ""}
            << QStringList{"20.0", "16.2", "14.0", "", ""};
    }
    void sortsByAHeaderClickAndByEnterOnACell() {
        QFETCH(int, column);
        QFETCH(QStringList, firstClick);
        QFETCH(QStringList, secondClick);
        QTemporaryDir folder;
        records::RecordsDatabase database = FixtureDatabase(PathOf(folder, "r.sqlite"));
        RecordsWindow window(database, {});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* table = Find<QTableView>(window, QStringLiteral("attackTable"));
        const QAbstractItemModel& model = *table->model();
        const auto cells = [&] {
            QStringList shown;
            for (int row = 0; row < model.rowCount(); ++row) {
                shown << model.data(model.index(row, column)).toString();
            }
            return shown;
        };
        // The date column starts sorted newest first; a click on another header sorts it.
        if (column != AttackTableModel::Date) {
            ClickHeader(*table, column);
        }
        QCOMPARE(cells(), firstClick);
        ClickHeader(*table, column);
        QCOMPARE(cells(), secondClick);
        ClickHeader(*table, column);
        QCOMPARE(cells(), firstClick);

        // Enter on a cell turns its column's order over as a click on its header does, and the
        // current row stays on its attack.
        table->setFocus();
        table->setCurrentIndex(model.index(4, column));
        const QStringList currentAttack = Row(model, 4);
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(cells(), secondClick);
        QCOMPARE(Row(model, table->currentIndex().row()), currentAttack);
        QCOMPARE(table->currentIndex().column(), column);
    }

    // Enter on a cell sorts as a click on its column's heading does, the first time and the
    // second, from the order the window opens with and from another column's sort.
    void enterSortsAsAClickOnTheHeadingDoes_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("sortedBefore");  // the column a click sorted by first, or -1
        for (int column = 0; column < AttackTableModel::ColumnCount; ++column) {
            QTest::addRow("column %d from the opening order", column) << column << -1;
        }
        QTest::newRow("number after the total")
            << int(AttackTableModel::Number) << int(AttackTableModel::Total);
        QTest::newRow("date after the number")
            << int(AttackTableModel::Date) << int(AttackTableModel::Number);
        QTest::newRow("total after the date, turned round")
            << int(AttackTableModel::Total) << int(AttackTableModel::Date);
    }
    void enterSortsAsAClickOnTheHeadingDoes() {
        QFETCH(int, column);
        QFETCH(int, sortedBefore);
        QTemporaryDir folder;
        records::RecordsDatabase database = FixtureDatabase(PathOf(folder, "r.sqlite"));
        RecordsWindow clicked(database, {});
        RecordsWindow entered(database, {});
        for (RecordsWindow* window : {&clicked, &entered}) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            if (sortedBefore >= 0) {
                ClickHeader(*Find<QTableView>(*window, QStringLiteral("attackTable")),
                            sortedBefore);
            }
        }
        auto* clickedTable = Find<QTableView>(clicked, QStringLiteral("attackTable"));
        auto* enteredTable = Find<QTableView>(entered, QStringLiteral("attackTable"));
        QCOMPARE(Rows(*enteredTable->model()), Rows(*clickedTable->model()));
        enteredTable->setFocus();
        enteredTable->setCurrentIndex(enteredTable->model()->index(2, column));
        for (const char* time : {"first", "second"}) {
            ClickHeader(*clickedTable, column);
            QTest::keyClick(enteredTable, Qt::Key_Return);
            QVERIFY2(Rows(*enteredTable->model()) == Rows(*clickedTable->model()), time);
            QCOMPARE(enteredTable->horizontalHeader()->sortIndicatorOrder(),
                     clickedTable->horizontalHeader()->sortIndicatorOrder());
        }
    }

    void isUsedByTheKeyboardAlone() {
        QTemporaryDir folder;
        records::RecordsDatabase database = FixtureDatabase(PathOf(folder, "r.sqlite"));
        RecordsWindow window(database, {});
        window.show();
        // Keyboard focus belongs to the active window, so the focus checks below would have
        // nothing to go by until this window is active.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* table = Find<QTableView>(window, QStringLiteral("attackTable"));
        // The table has the focus, on the newest attack, as the window opens.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), table, 5000);
        QCOMPARE(table->currentIndex(), table->model()->index(0, 0));
        QTest::keyClick(table, Qt::Key_Down);
        QTest::keyClick(table, Qt::Key_Right);
        QCOMPARE(table->currentIndex(), table->model()->index(1, 1));
        // The current index is a single cell, but the selection covers its whole row.
        QVERIFY(table->selectionModel()->isRowSelected(1, {}));
        QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(table->currentIndex().row(), 4);
        QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(table->currentIndex(), table->model()->index(0, 0));
        QTest::keyClick(table, Qt::Key_PageDown);
        QCOMPARE(table->currentIndex().row(), 4);  // five rows fit one page
        QTest::keyClick(table, Qt::Key_PageUp);
        QCOMPARE(table->currentIndex().row(), 0);
        // Tab leaves the table for the two buttons, in order, and comes back.
        QTest::keyClick(table, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(),
                 Find<QWidget>(window, QStringLiteral("exportButton")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Find<QWidget>(window, QStringLiteral("clearButton")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), table);
        // Space on the export button opens the save dialog.
        int asked = 0;
        // Replaces the save dialog with a function that counts its calls. The empty name it
        // returns stands for a cancelled dialog, so the test writes no file.
        window.SetChooseSaveFile([&](QWidget*, const QString&, const QString&, const QString&) {
            ++asked;
            return QString();
        });
        // The focus came back to the table above, so one Tab reaches the export button again.
        QTest::keyClick(table, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(asked, 1);
        // Escape closes the window.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }

    void exportsTheStoredHistoryByteForByte() {
        QTemporaryDir folder;
        records::RecordsDatabase database = FixtureDatabase(PathOf(folder, "r.sqlite"));
        RecordsWindow window(database, {});
        window.show();
        auto* table = Find<QTableView>(window, QStringLiteral("attackTable"));
        ClickHeader(*table, AttackTableModel::Total);  // the file keeps the stored order
        const QString target = folder.filePath(QStringLiteral("out.csv"));
        QWidget* dialogParent = nullptr;
        QString caption;
        QString suggestion;
        QString filter;
        window.SetChooseSaveFile([&](QWidget* parent, const QString& asked,
                                     const QString& suggested, const QString& filters) {
            dialogParent = parent;
            caption = asked;
            suggestion = suggested;
            filter = filters;
            return target;
        });
        QTest::mouseClick(Find<QPushButton>(window, QStringLiteral("exportButton")),
                          Qt::LeftButton);
        QCOMPARE(dialogParent, &window);
        QCOMPARE(caption, QStringLiteral("CSV に書き出す"));
        QVERIFY(suggestion.endsWith(QStringLiteral("/corvil-records.csv")));
        QCOMPARE(filter, QStringLiteral("CSV (*.csv)"));
        const std::string expected =
            "\xEF\xBB\xBF開始日時 (UTC),結果,合計 (秒),1問目 (秒),2問目 (秒),3問目 (秒),"
            "1問目正解時の経過 (秒),2問目正解時の経過 (秒),3問目正解時の経過 (秒),"
            "種類,日付 (現地),1問目コード,2問目コード,3問目コード\r\n"
            "2026-12-05T00:00:00Z,クリア,50.0,15.0,15.0,20.0,15.0,30.0,50.0,通常,,,,\r\n"
            "2026-12-04T23:59:59Z,中断,5.5,,,,,,,通常,,,,\r\n"
            "2026-12-03T09:15:30Z,クリア,38.0,12.0,12.0,14.0,12.0,24.0,38.0,通常,,,,\r\n"
            "2026-12-02T11:30:00Z,時間切れ,1000.0,30.0,,,30.0,,,通常,,,,\r\n"
            "2026-12-01T10:00:00Z,クリア,41.2,10.0,15.0,16.2,10.0,25.0,41.2,通常,,,,\r\n";
        QCOMPARE(FileBytes(target), expected);
        QCOMPARE(Figure(window, "statusLine"),
                 QStringLiteral("CSV に書き出しました: ") + QDir::toNativeSeparators(target));

        // Exporting again replaces the file whole.
        QVERIFY(database.Clear());
        window.Reload();
        QVERIFY(!Find<QPushButton>(window, QStringLiteral("exportButton"))->isEnabled());
        window.ExportCsv();
        QCOMPARE(FileBytes(target), records::AttacksAsCsv({}));
    }

    // The file chosen is a link to a file of mode 0600: the export writes the link's target,
    // keeps the link and the mode, and says that it wrote the file chosen.
    void anExportThroughALinkWritesItsTargetAndKeepsItsMode() {
        namespace fs = std::filesystem;
        QTemporaryDir folder;
        records::RecordsDatabase database = FixtureDatabase(PathOf(folder, "r.sqlite"));
        RecordsWindow window(database, {});
        window.show();
        QString chosen = folder.filePath(QStringLiteral("plain.csv"));
        window.SetChooseSaveFile(
            [&](QWidget*, const QString&, const QString&, const QString&) { return chosen; });
        window.ExportCsv();
        const std::string exported = FileBytes(chosen);
        QVERIFY(!exported.empty());

        const fs::path elsewhere = PathOf(folder, "elsewhere");
        fs::create_directory(elsewhere);
        std::ofstream(elsewhere / "records.csv") << "old";
        fs::permissions(elsewhere / "records.csv", fs::perms::owner_read | fs::perms::owner_write);
        fs::create_symlink("elsewhere/records.csv", PathOf(folder, "link.csv"));
        chosen = folder.filePath(QStringLiteral("link.csv"));
        window.ExportCsv();
        QCOMPARE(Figure(window, "statusLine"),
                 QStringLiteral("CSV に書き出しました: ") + QDir::toNativeSeparators(chosen));
        QVERIFY(fs::is_symlink(fs::symlink_status(PathOf(folder, "link.csv"))));
        QCOMPARE(fs::read_symlink(PathOf(folder, "link.csv")), fs::path("elsewhere/records.csv"));
        QCOMPARE(FileBytes(QString::fromStdString((elsewhere / "records.csv").string())), exported);
        QCOMPARE(fs::status(elsewhere / "records.csv").permissions(),
                 fs::perms::owner_read | fs::perms::owner_write);
        QCOMPARE(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
    }

    void aCancelledOrFailedExportWritesNothing() {
        QTemporaryDir folder;
        records::RecordsDatabase database = FixtureDatabase(PathOf(folder, "r.sqlite"));
        RecordsWindow window(database, {});
        window.show();
        window.SetChooseSaveFile(
            [](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
        window.ExportCsv();
        // Cancelling is not reported as a failure: the status line stays empty.
        QCOMPARE(Figure(window, "statusLine"), QString());
        QCOMPARE(CsvFiles(folder), QStringList());

        // A folder in the way: the export says so and leaves no file behind.
        const QString blocked = folder.filePath(QStringLiteral("taken.csv"));
        // A folder already has the name of the target, so no file can be put there. The last check
        // then looks for a temporary file left beside it; the folder itself is not counted.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("taken.csv")));
        window.SetChooseSaveFile(
            [&](QWidget*, const QString&, const QString&, const QString&) { return blocked; });
        window.ExportCsv();
        QVERIFY(Figure(window, "statusLine")
                    .startsWith(QStringLiteral("CSV を書き出せませんでした: ")));
        QCOMPARE(CsvFiles(folder), QStringList());
    }

    // A disk that fills up while the file is written: no file, empty or cut, is left, and the
    // window says why in Japanese.
    void anExportOntoAFullDiskLeavesNoFile() {
        QTemporaryDir folder;
        records::RecordsDatabase database = FixtureDatabase(PathOf(folder, "r.sqlite"));
        const std::filesystem::path disk = PathOf(folder, "disk");
        std::filesystem::create_directory(disk);
        if (mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") !=
            0) {
            QSKIP("needs to mount a small tmpfs, as root may; the full disk is not tested");
        }
        struct Unmount {
            std::filesystem::path path;
            ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
        } unmount{disk};
        {
            std::ofstream filler(disk / "filler", std::ios::binary);
            const std::string block(1024, 'f');
            for (int k = 0; k < 60; ++k) {
                filler.write(block.data(), static_cast<std::streamsize>(block.size()));
            }
        }
        RecordsWindow window(database, {});
        window.show();
        const QString chosen = QString::fromStdString((disk / "records.csv").string());
        window.SetChooseSaveFile(
            [&](QWidget*, const QString&, const QString&, const QString&) { return chosen; });
        // The fixture's few rows onto a disk with no room at all, then thousands onto one with a
        // little room, which the first bytes fill.
        for (const bool wholly : {true, false}) {
            if (wholly) {
                std::ofstream filler(disk / "filler", std::ios::binary | std::ios::app);
                const std::string block(512, 'f');
                for (int k = 0; k < 16 && filler; ++k) {
                    filler.write(block.data(), static_cast<std::streamsize>(block.size()));
                    filler.flush();
                }
            } else {
                std::filesystem::resize_file(disk / "filler", 60 * 1024);
                sqlite3* handle = nullptr;
                QCOMPARE(sqlite3_open(PathOf(folder, "r.sqlite").c_str(), &handle), SQLITE_OK);
                QCOMPARE(sqlite3_exec(handle,
                                      "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1"
                                      " FROM n WHERE k < 2000) INSERT INTO attacks (started_utc,"
                                      " outcome, total_tenths) SELECT '2026-12-06T08:00:00Z',"
                                      " 'won', k FROM n",
                                      nullptr, nullptr, nullptr),
                         SQLITE_OK);
                sqlite3_close(handle);
            }
            window.Reload();
            window.ExportCsv();
            QCOMPARE(Figure(window, "statusLine"),
                     QStringLiteral("CSV を書き出せませんでした: ディスクがいっぱいです"));
            std::vector<std::string> left;
            for (const auto& entry : std::filesystem::directory_iterator(disk)) {
                left.push_back(entry.path().filename().string());
            }
            QCOMPARE(left, std::vector<std::string>{"filler"});
        }
    }

    void clearsTheHistoryOnlyAfterAYes_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("no") << int(QMessageBox::No) << 5;
        QTest::newRow("Escape") << int(QMessageBox::Escape) << 5;
        QTest::newRow("yes") << int(QMessageBox::Yes) << 0;
    }
    void clearsTheHistoryOnlyAfterAYes() {
        QFETCH(int, answer);
        QFETCH(int, rowsAfter);
        QTemporaryDir folder;
        records::RecordsDatabase database = FixtureDatabase(PathOf(folder, "r.sqlite"));
        RecordsWindow window(database, [] { return std::optional<std::int32_t>(355); });
        window.show();
        QString question;
        QStringList buttons;
        bool noIsDefault = false;
        WhenModalOpens([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            question = box->text();
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            buttons = {box->button(QMessageBox::Yes)->text(), box->button(QMessageBox::No)->text()};
            if (answer == QMessageBox::Escape) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                box->button(static_cast<QMessageBox::StandardButton>(answer))->click();
            }
        });
        QTest::mouseClick(Find<QPushButton>(window, QStringLiteral("clearButton")), Qt::LeftButton);
        QVERIFY(question.startsWith(QStringLiteral("記録をすべて消しますか？")));
        QVERIFY(noIsDefault);
        QCOMPARE(buttons, (QStringList{"はい", "いいえ"}));
        QCOMPARE(window.model().rowCount(), rowsAfter);
        QCOMPARE(database.All()->size(), std::size_t(rowsAfter));
        QCOMPARE(Figure(window, "summaryRun"), QString::number(rowsAfter));
        QCOMPARE(Figure(window, "summaryBestSoFar"), QStringLiteral("35.5 秒"));
        QCOMPARE(Find<AttackChart>(window, QStringLiteral("chart"))->series().empty(),
                 rowsAfter == 0);
    }

    void saysWhatIsWrongWithADatabaseItCannotUse_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("lineStart");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("canClear");
        QTest::newRow("a folder in its place") << "folder"
                                               << "記録を保存できません: " << 0 << false;
        QTest::newRow("random bytes") << "garbage"
                                      << "記録を保存できません: " << 0 << false;
        // Unlike the first two cases, this file can still be read, so its five attacks are shown.
        // It counts as unusable for writing, and clearing stays disabled.
        QTest::newRow("a newer game's schema") << "newer"
                                               << "記録を保存できません: " << 5 << false;
    }
    void saysWhatIsWrongWithADatabaseItCannotUse() {
        QFETCH(QString, kind);
        QFETCH(QString, lineStart);
        QFETCH(int, rows);
        QFETCH(bool, canClear);
        QTemporaryDir folder;
        const std::filesystem::path path = PathOf(folder, "r.sqlite");
        if (kind == QLatin1String("folder")) {
            std::filesystem::create_directory(path);
        } else if (kind == QLatin1String("garbage")) {
            // The file must have content: SQLite takes an empty file for a new, empty database,
            // which would not be a problem to report.
            std::ofstream(path, std::ios::binary) << std::string(4096, '\x5a');
        } else {
            // The returned database is dropped at the end of this statement, so no database object
            // of this test is open on the file while its version is changed.
            FixtureDatabase(path);
            SetUserVersion(path, 99);
        }
        // A file that cannot be used does not stop the opening. A database object still comes
        // back, and the window can be built on it to show the reason.
        records::RecordsDatabase database = records::RecordsDatabase::Open(path);
        RecordsWindow window(database, {});
        window.show();
        auto* line = Find<QLabel>(window, QStringLiteral("problemLine"));
        QVERIFY(line->isVisible());
        QVERIFY2(line->text().startsWith(lineStart), qPrintable(line->text()));
        QVERIFY(line->text().size() > lineStart.size());  // and says why
        QCOMPARE(window.model().rowCount(), rows);
        QCOMPARE(Find<QPushButton>(window, QStringLiteral("clearButton"))->isEnabled(), canClear);
    }

    void opensFromTheMenuOneAtATimeAndClosesAtTheShutDown() {
        GameInTempFolder folder("[Data]\nXPOS=0\nYPOS=0\nMAX=412\n");
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(OpenRecordsWindows().isEmpty());
        for (int time = 0; time < 2; ++time) {
            ChooseRecordsFromPopup();
            form->menuForm().Popup({10, 10});
            QCOMPARE(OpenRecordsWindows().size(), 1);
        }
        RecordsWindow* window = OpenRecordsWindows().front();
        QCOMPARE(window, form->recordsWindow());
        QCOMPARE(window->windowTitle(), QStringLiteral("記録"));
        QVERIFY(!window->isModal());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(window->model().rowCount(), 0);
        QCOMPARE(Figure(*window, "summaryBestSoFar"), QStringLiteral("41.2 秒"));

        // An attack won while the window is open appears in it at once.
        WinAnAttack(*form);
        QTRY_COMPARE(window->model().rowCount(), 1);
        const AttackRecord& won = window->model().AttackAt(0);
        QCOMPARE(Row(window->model(), 0)[AttackTableModel::Outcome], QStringLiteral("クリア"));
        QCOMPARE(won.splitTenths.size(), std::size_t{3});
        QVERIFY(won.splitTenths[0] < won.splitTenths[1] && won.splitTenths[1] < won.splitTenths[2]);
        QCOMPARE(won.splitTenths[2], won.totalTenths);
        QCOMPARE(Figure(*window, "summaryWon"), QStringLiteral("1"));
        // The attack set a new best time, which the summary shows as the game keeps it.
        const std::string bestTime = folder.Read("MAX");
        QCOMPARE(Figure(*window, "summaryBestSoFar"),
                 form->menuForm().Item("t")->text() + QStringLiteral(" 秒"));
        QVERIFY(bestTime != "412");

        // Clearing the history leaves the best time where the game keeps it.
        WhenModalOpens([](QWidget* box) {
            qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
        });
        window->ClearRecords();
        QCOMPARE(window->model().rowCount(), 0);
        QCOMPARE(folder.Read("MAX"), bestTime);
        QCOMPARE(Figure(*window, "summaryBestSoFar"),
                 form->menuForm().Item("t")->text() + QStringLiteral(" 秒"));

        // The one shut-down closes the records window with the others.
        const QPointer<RecordsWindow> closing(window);
        form->close();
        QVERIFY(folder.endCount > 0);  // the first ends the process
        QVERIFY(!closing || !closing->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(closing.isNull());
    }

    // A new attack takes the selection in any sort, scrolled into view, while the keyboard
    // stays in the game, where the player played it.
    void aNewAttackTakesTheSelectionAndLeavesTheFocus_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::newRow("newest first") << int{AttackTableModel::Date} << int{Qt::DescendingOrder};
        QTest::newRow("oldest first") << int{AttackTableModel::Number} << int{Qt::AscendingOrder};
        QTest::newRow("slowest first") << int{AttackTableModel::Total} << int{Qt::DescendingOrder};
    }
    void aNewAttackTakesTheSelectionAndLeavesTheFocus() {
        QFETCH(int, column);
        QFETCH(int, order);
        GameInTempFolder folder("[Data]\nXPOS=0\nYPOS=0\n");
        {
            // More attacks than the table shows at once, so that the new one needs scrolling to.
            records::RecordsDatabase database = records::RecordsDatabase::Open(
                folder.executable().parent_path() / "corvil.records.sqlite");
            for (int attack = 0; attack < 60; ++attack) {
                QVERIFY(database.Add(kFixture[static_cast<std::size_t>(attack) % kFixture.size()]));
            }
        }
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->ShowRecords();
        RecordsWindow* window = form->recordsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* table = Find<QTableView>(*window, QStringLiteral("attackTable"));
        table->sortByColumn(column, static_cast<Qt::SortOrder>(order));
        table->setCurrentIndex(window->model().index(30, 2));
        form->activateWindow();
        form->setFocus();
        QTRY_COMPARE(QApplication::activeWindow(), form.get());

        const std::int64_t beforeId = window->model().AttackAt(table->currentIndex().row()).id;
        WinAnAttack(*form);
        // The attack is stored on the recorder's thread, and shown once it is.
        QTRY_COMPARE(window->model().rowCount(), 61);
        const QModelIndexList selected = table->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(window->model().AttackAt(selected.front().row()).id, 61);
        QTRY_VERIFY(table->viewport()->rect().contains(table->visualRect(selected.front())));
        // The won attack's message box had the keyboard last; the records window takes none,
        // and no current cell of it tells a screen reader of a focus it does not have.
        QVERIFY(QApplication::activeWindow() != window);
        QVERIFY(QApplication::focusWidget() != table);
        QCOMPARE(window->model().AttackAt(table->currentIndex().row()).id, beforeId);
        // The player turns to the window: the new attack's row is the current one.
        window->activateWindow();
        table->setFocus();
        QTRY_VERIFY(table->hasFocus());
        QCOMPARE(window->model().AttackAt(table->currentIndex().row()).id, 61);
        QCOMPARE(table->selectionModel()->selectedRows(),
                 QModelIndexList{table->currentIndex().siblingAtColumn(0)});
        form->close();
    }

    // An attack stored while the window is open is added where reading everything again would
    // put it, in any sort, with the same figures and chart; one that does not follow the rows
    // shown (another copy's attacks between, another file) makes the window read it all.
    void addsAStoredAttackAsAFullReadingWouldShowIt_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::newRow("newest first") << int{AttackTableModel::Date} << int{Qt::DescendingOrder};
        QTest::newRow("fastest first") << int{AttackTableModel::Total} << int{Qt::AscendingOrder};
        QTest::newRow("by the second split")
            << int{AttackTableModel::Puzzle2} << int{Qt::DescendingOrder};
        QTest::newRow("by outcome") << int{AttackTableModel::Outcome} << int{Qt::AscendingOrder};
        QTest::newRow("oldest first") << int{AttackTableModel::Number} << int{Qt::AscendingOrder};
        QTest::newRow("slowest first") << int{AttackTableModel::Total} << int{Qt::DescendingOrder};
    }
    void addsAStoredAttackAsAFullReadingWouldShowIt() {
        QFETCH(int, column);
        QFETCH(int, order);
        QTemporaryDir folder;
        const std::filesystem::path path = PathOf(folder, "r.sqlite");
        records::RecordsDatabase database = FixtureDatabase(path);
        RecordsWindow window(database, {});
        window.show();
        auto* table = Find<QTableView>(window, QStringLiteral("attackTable"));
        table->sortByColumn(column, static_cast<Qt::SortOrder>(order));
        const auto shown = [&] {
            QStringList all;
            for (int row = 0; row < window.model().rowCount(); ++row) {
                all << Row(window.model(), row).join(QLatin1Char('|'));
            }
            for (const char* name : {"summaryRun", "summaryWon", "summaryBest", "summaryMedian",
                                     "summaryMean", "summaryMeanOfLastTen"}) {
                all << Figure(window, name);
            }
            for (const records::ChartPoint& point :
                 Find<AttackChart>(window, QStringLiteral("chart"))->series()) {
                all << QStringLiteral("%1/%2 #%3")
                           .arg(point.totalTenths)
                           .arg(point.bestSoFarTenths)
                           .arg(point.number);
            }
            return all;
        };
        const std::vector<AttackRecord> added = {
            {0, "2026-12-01T08:00:00Z", AttackOutcome::Won, 380, {100, 200, 380}},
            {0, "2026-12-07T08:00:00Z", AttackOutcome::TimeUp, 10000, {50}},
            {0, "2026-12-07T08:00:00Z", AttackOutcome::Won, 200, {60, 120, 200}},
            {0, "2026-12-02T08:00:00Z", AttackOutcome::Abandoned, 55, {}},
        };
        for (AttackRecord attack : added) {
            QVERIFY(database.Add(attack));
            attack.id = database.lastAddedId();
            window.AddStored(attack);
            const QStringList incremental = shown();
            window.Reload();
            table->sortByColumn(column, static_cast<Qt::SortOrder>(order));
            QCOMPARE(incremental, shown());
        }
        const int rows = window.model().rowCount();

        // Another copy stores one, then this one another: both are shown.
        {
            records::RecordsDatabase other = records::RecordsDatabase::Open(path);
            QVERIFY(other.Add(added[0]));
        }
        AttackRecord mine = added[2];
        QVERIFY(database.Add(mine));
        mine.id = database.lastAddedId();
        window.AddStored(mine);
        QCOMPARE(window.model().rowCount(), rows + 2);

        // The file deleted: the next attack starts a new history, which the window shows alone.
        std::filesystem::remove(path);
        QVERIFY(database.Add(mine));
        mine.id = database.lastAddedId();
        window.AddStored(mine);
        QCOMPARE(window.model().rowCount(), 1);
        QCOMPARE(Figure(window, "summaryRun"), QStringLiteral("1"));
    }

    // A database that another copy holds while the window opens shows the problem; once it is
    // free, choosing 記録… again reads it afresh, and nothing of the problem stays.
    void triesAgainAtEachOpeningAfterAFailedRead() {
        GameInTempFolder folder("[Data]\nXPOS=0\nYPOS=0\n");
        const std::filesystem::path file =
            folder.executable().parent_path() / "corvil.records.sqlite";
        FixtureDatabase(file);
        auto form = folder.MakeForm();
        form->show();
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(file.c_str(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other,
                              "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;"
                              " DELETE FROM attacks WHERE id < 0;",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        ChooseRecordsFromPopup();
        form->menuForm().Popup({10, 10});
        RecordsWindow* window = form->recordsWindow();
        QVERIFY(window != nullptr);
        auto* line = Find<QLabel>(*window, QStringLiteral("problemLine"));
        QVERIFY(line->isVisible());
        QCOMPARE(window->model().rowCount(), 0);

        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        ChooseRecordsFromPopup();
        form->menuForm().Popup({10, 10});
        QVERIFY2(!line->isVisible(), qPrintable(line->text()));
        QCOMPARE(window->model().rowCount(), 5);
        QVERIFY(Find<QPushButton>(*window, QStringLiteral("clearButton"))->isEnabled());
    }

    // The window's one font sets every text of it: a larger one widens the table's columns and
    // the summary, and reaches the problem line too, and every label keeps room for its text.
    void growsWithItsFont() {
        QTemporaryDir folder;
        records::RecordsDatabase database = FixtureDatabase(PathOf(folder, "r.sqlite"));
        RecordsWindow window(database, [] { return std::optional<std::int32_t>(355); });
        window.show();
        auto* table = Find<QTableView>(window, QStringLiteral("attackTable"));
        const int dateWidth = table->columnWidth(AttackTableModel::Date);
        QFont larger = window.font();
        larger.setPointSizeF(larger.pointSizeF() * 2);
        window.setFont(larger);
        window.resize(window.sizeHint());
        QCoreApplication::processEvents();
        QVERIFY(table->columnWidth(AttackTableModel::Date) > dateWidth);
        for (int column = 0; column < AttackTableModel::ColumnCount; ++column) {
            const QString header = table->model()->headerData(column, Qt::Horizontal).toString();
            QVERIFY(table->columnWidth(column) >=
                    QFontMetrics(table->horizontalHeader()->font()).horizontalAdvance(header));
        }
        QCOMPARE(Find<QLabel>(window, QStringLiteral("problemLine"))->font().pointSizeF(),
                 larger.pointSizeF());
        for (QLabel* label : window.findChildren<QLabel*>()) {
            if (label->isVisible() && !label->wordWrap()) {
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
            }
        }
    }

    // The window opens at the zoom of the game's windows and follows it while open, growing
    // where its texts need the room and shrinking back, as far as the screen holds it.
    void followsTheZoom() {
        GameInTempFolder folder("[Data]\nXPOS=0\nYPOS=0\nZOOM=125\n");
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        ChooseRecordsFromPopup();
        form->menuForm().Popup({10, 10});
        RecordsWindow* window = form->recordsWindow();
        QVERIFY(window);
        QCOMPARE(window->font().pointSizeF(), 9 * 1.25);
        const QSize before = window->size();
        QTest::keyClick(form.get(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(window->font().pointSizeF(), 9 * 1.5);
        // A shown window takes its new size once the window system has given it.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QTRY_VERIFY(window->width() >= std::min(window->sizeHint().width(), area.width() - 4));
        QVERIFY(window->width() > before.width());
        QVERIFY(area.contains(window->frameGeometry()));
        QTest::keyClick(form.get(), Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(window->font().pointSizeF(), 9.0);
        QTRY_VERIFY(window->width() < before.width());
        form->close();
    }

    // Every pixel inside the plot is one of the chart's own colours, at any whole scale: no bar
    // edge or line falls between pixels and blurs, however many attacks share the width.
    void drawsTheChartInWholePixels_data() {
        QTest::addColumn<int>("attacks");
        QTest::newRow("fewer attacks than pixels, bars of uneven width") << 37;
        // On a chart 600 wide this is more than eight attacks for each column of pixels at scale
        // 1, so bars have to share columns.
        QTest::newRow("more attacks than pixels") << 5000;
    }
    void drawsTheChartInWholePixels() {
        QFETCH(int, attacks);
        std::vector<records::ChartPoint> series;
        std::int32_t best = 100000;
        for (int n = 0; n < attacks; ++n) {
            // The remainders vary the bars while keeping the splits rising. Attack 0 has 50, 90
            // and 120, attack 1 has 87, 180 and 281. 120 is also the smallest total these formulas
            // can give, so the best-so-far line is level from the start.
            const std::int32_t first = 50 + (n * 37) % 113;
            const std::int32_t second = first + 40 + (n * 53) % 97;
            const std::int32_t third = second + 30 + (n * 71) % 131;
            best = std::min(best, third);
            series.push_back({third, best, {first, second, third}, "2026-12-01T00:00:00Z"});
        }
        AttackChart chart;
        chart.resize(600, 200);
        chart.SetSeries(series);
        const QImage image = chart.grab().toImage();
        const qreal scale = image.devicePixelRatio();
        // The picture is in device pixels: at a scale of 2 it is 1200 wide. The bounds of the scan
        // below are taken from the image for the same reason.
        QCOMPARE(image.width(), qRound(600 * scale));
        QSet<QRgb> own;
        for (const Rgb& colour : records_look::kSplitColours) {
            own << QtColour(colour).rgb();
        }
        for (const Rgb& colour : {records_look::kTotalColour, records_look::kBestSoFarColour,
                                  records_look::kGridColour}) {
            own << QtColour(colour).rgb();
        }
        own << chart.palette().color(QPalette::Base).rgb()
            << chart.palette().color(QPalette::Text).rgb();
        QSet<QRgb> seenSplits;
        // Scans only the inner part of the picture, at scale 1 rows 50 to 149 and columns 90 to
        // 539. The smoothed edges of text outside the plot would bring in mixed colours.
        for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
            for (int x = image.width() * 3 / 20; x < image.width() * 9 / 10; ++x) {
                // The alpha byte is set to opaque because QColor::rgb() returns it that way, so
                // the two values differ only if the colours do.
                const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
                if (!own.contains(pixel)) {
                    QFAIL(qPrintable(QStringLiteral("pixel %1, %2 is %3, no colour of the chart")
                                         .arg(x)
                                         .arg(y)
                                         .arg(pixel, 8, 16)));
                }
                seenSplits << pixel;
            }
        }
        // The background is one of the allowed colours, so an empty chart would pass the scan.
        // These checks require that the bars of each split and the best-so-far line were really
        // drawn.
        for (const Rgb& colour : records_look::kSplitColours) {
            QVERIFY(seenSplits.contains(QtColour(colour).rgb()));
        }
        QVERIFY(seenSplits.contains(QtColour(records_look::kBestSoFarColour).rgb()));
    }

    // A daily attack's bar has its mark above it, and the key names it; a chart without daily
    // attacks has neither.
    void marksTheDailyAttacksBars_data() {
        QTest::addColumn<int>("attacks");
        QTest::addColumn<int>("daily");  // -1: none
        QTest::newRow("one bar each, a daily one") << 12 << 4;
        QTest::newRow("more attacks than pixels, a daily one") << 3000 << 2100;
        QTest::newRow("no daily attack") << 12 << -1;
    }

    void marksTheDailyAttacksBars() {
        QFETCH(int, attacks);
        QFETCH(int, daily);
        std::vector<records::ChartBar> bars;
        for (int n = 0; n < attacks; ++n) {
            bars.push_back({300, 300, {100, 200, 300}, 3, n + 1, n == daily});
        }
        AttackChart chart;
        chart.resize(600, 200);
        chart.SetBars(bars);
        const QImage image = chart.grab().toImage();
        const QRgb mark = QtColour(records_look::kDailyMarkColour).rgb();
        const QRgb lowest = QtColour(records_look::kSplitColours[0]).rgb();
        const int keyBottom = chart.fontMetrics().height() * 2;
        int barsLeft = image.width();
        int barsRight = -1;
        int markLeft = image.width();
        int markRight = -1;
        int keyMarks = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
                if (pixel == lowest) {
                    barsLeft = std::min(barsLeft, x);
                    barsRight = std::max(barsRight, x);
                } else if (pixel == mark && y < keyBottom * image.devicePixelRatio()) {
                    ++keyMarks;
                } else if (pixel == mark) {
                    markLeft = std::min(markLeft, x);
                    markRight = std::max(markRight, x);
                }
            }
        }
        QVERIFY(barsRight > barsLeft);
        if (daily < 0) {
            QCOMPARE(keyMarks, 0);
            QCOMPARE(markRight, -1);
            QVERIFY(!chart.accessibleDescription().contains(QStringLiteral("今日のﾀｲﾑｱﾀｯｸ")));
            return;
        }
        QVERIFY(keyMarks > 0);
        QVERIFY(markRight >= markLeft);
        // Where the daily attack's bar stands among the bars, within a bar's width.
        const double barWidth = static_cast<double>(barsRight - barsLeft + 1) /
                                std::min(attacks, barsRight - barsLeft + 1);
        const double expected = barsLeft + (daily + 0.5) / attacks * (barsRight - barsLeft + 1);
        QVERIFY2(std::abs((markLeft + markRight + 1) / 2.0 - expected) <= barWidth + 1,
                 qPrintable(QStringLiteral("mark at %1-%2, expected near %3")
                                .arg(markLeft)
                                .arg(markRight)
                                .arg(expected)));
        QVERIFY(markRight - markLeft + 1 <= barWidth + 1);
        QVERIFY(
            chart.accessibleDescription().endsWith(QStringLiteral("印は今日のﾀｲﾑｱﾀｯｸ、1 回。")));
    }

    // What a damaged or hostile database may hold is drawn without a fault, inside the plot.
    void drawsADamagedHistoryQuietly_data() {
        using Series = std::vector<records::ChartPoint>;
        constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
        constexpr std::int32_t least = std::numeric_limits<std::int32_t>::min();
        QTest::addColumn<Series>("series");
        QTest::newRow("a negative total and best")
            << Series{{400, 400, {100, 200, 400}, ""}, {-50, -50, {10, 20, 30}, ""}};
        // The first attack's splits fall from 250 to 100, pass its total of 300 and number four
        // instead of three. The second has a negative split and the largest possible one.
        QTest::newRow("splits out of order, beyond the total, too many")
            << Series{{300, 300, {250, 100, 400, 500}, "not a date"}, {200, 200, {-1, most}, ""}};
        // The difference between these two values does not fit in 32 bits, so scaling done in that
        // type would overflow.
        QTest::newRow("the extremes") << Series{{most, most, {}, ""}, {200, least, {least}, ""}};
    }
    void drawsADamagedHistoryQuietly() {
        QFETCH(std::vector<records::ChartPoint>, series);
        AttackChart chart;
        chart.resize(400, 160);
        chart.SetSeries(series);
        const QImage image = chart.grab().toImage();
        QVERIFY(!image.isNull());
        // The best-so-far line stays above the attacks' numbers below the plot.
        const QColor best = QtColour(records_look::kBestSoFarColour);
        // Rows are scanned from the top, so the last match is the lowest point of the line. It
        // stays at -1 if the colour never appears, which the check for more than 0 then catches.
        int lowest = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = image.width() / 5; x < image.width() * 9 / 10; ++x) {
                if (QColor(image.pixel(x, y)) == best) {
                    lowest = y;
                }
            }
        }
        QVERIFY(lowest > 0);
        // The font height is in logical pixels and is multiplied by the scale to match the image.
        // With a height of 160, a font 15 high and scale 1, the line must end above row 145.
        QVERIFY(lowest <
                image.height() - QFontMetrics(chart.font()).height() * image.devicePixelRatio());
    }

    void saysSoWhenAnAttackCouldNotBeStored() {
        QTemporaryDir folder;
        const std::filesystem::path path = PathOf(folder, "r.sqlite");
        records::RecordsDatabase database = FixtureDatabase(path);
        RecordsWindow window(database, {});
        window.show();
        QVERIFY(!Find<QLabel>(window, QStringLiteral("problemLine"))->isVisible());
        // Another program holds the database for writing longer than the game waits.
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        // The result is kept and checked only after the lock is released and the other connection
        // closed, so a failed check does not leave them behind.
        const bool stored =
            database.Add({0, "2026-12-06T08:00:00Z", AttackOutcome::Won, 300, {90, 200, 300}});
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QVERIFY(!stored);
        // The lock is gone by now, yet the window must still report the problem: it concerns the
        // attack that was lost, not whether the file can be written at this moment.
        window.Reload();
        auto* line = Find<QLabel>(window, QStringLiteral("problemLine"));
        QVERIFY(line->isVisible());
        QVERIFY2(line->text().startsWith(QStringLiteral("記録を保存できません: ")),
                 qPrintable(line->text()));
        // What the file holds is still read and shown, and cannot be cleared from here.
        QCOMPARE(window.model().rowCount(), 5);
        QVERIFY(!Find<QPushButton>(window, QStringLiteral("clearButton"))->isEnabled());
    }

    void showsNoStaleHistoryOnceTheDatabaseFails() {
        QTemporaryDir folder;
        const std::filesystem::path path = PathOf(folder, "r.sqlite");
        records::RecordsDatabase database = FixtureDatabase(path);
        RecordsWindow window(database, {});
        window.show();
        QCOMPARE(window.model().rowCount(), 5);
        // The file is replaced by one that is no database while the window is open.
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);
        // The new database is assigned to the same variable, which the window still refers to, so
        // it needs no notice beyond Reload. An old connection could go on reading the removed
        // file, hence the fresh open.
        database = records::RecordsDatabase::Open(path);
        window.Reload();
        QVERIFY(Find<QLabel>(window, QStringLiteral("problemLine"))->isVisible());
        QCOMPARE(window.model().rowCount(), 0);
        // "--" means that the number is not known. A history that was read and found empty shows 0
        // instead, as the clearing test expects.
        QCOMPARE(Figure(window, "summaryRun"), QStringLiteral("--"));
        QCOMPARE(Figure(window, "summaryBest"), QStringLiteral("--"));
        QVERIFY(Find<AttackChart>(window, QStringLiteral("chart"))->series().empty());
        QVERIFY(!Find<QPushButton>(window, QStringLiteral("exportButton"))->isEnabled());
    }
};

}  // namespace corvil::test

// Creates the QApplication that the widgets need and runs the slots. The class is defined in a
// source file instead of a header, so the code moc generates for it has to be included below.
QTEST_MAIN(corvil::test::RecordsWindowTest)
#include "records_window_test.moc"
