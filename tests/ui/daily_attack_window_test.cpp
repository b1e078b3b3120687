// Tests of the daily attack in the window: its menu item, the day's puzzles, the end's message
// with the day's result or a replay and the streak, the copy of its result line, and a best time
// it never touches.
#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "core/daily_puzzles.h"
#include "core/puzzle_code.h"
#include "ui/Announcer.h"
#include "ui/GameMessageBox.h"
#include "ui/frmMenu.h"
#include "ui_test_support.h"

namespace corvil::test {

namespace {

// What the end's message showed, and what its copy button did.
struct DailyEndSeen {
    QString text;
    QString copied;     // the clipboard after the copy button
    QString announced;  // what the box told a screen reader then
    bool openAfterCopy = false;
};

// Answers the next message box: its text, then the copy button when it has one, then OK.
QPointer<QTimer> AnswerDailyEnd(DailyEndSeen& seen) {
    return WhenModalOpens([&seen](QWidget* modal) {
        auto* box = qobject_cast<GameMessageBox*>(modal);
        if (!box) {
            qFatal("the end's message is no GameMessageBox");
        }
        seen.text = box->text();
        if (QPushButton* copy = box->copyButton()) {
            QGuiApplication::clipboard()->clear();
            QTest::mouseClick(copy, Qt::LeftButton);
            seen.copied = QGuiApplication::clipboard()->text();
            // Told once the box's event loop turns; the wait ends as soon as it is.
            const bool told = QTest::qWaitFor(
                [box] { return box->findChild<AnnouncementWidget*>() != nullptr; }, 5000);
            const auto* shown = box->findChild<AnnouncementWidget*>();
            if (told && shown) {
                seen.announced = shown->accessibleName();
            }
            seen.openAfterCopy = box->isVisible();
        }
        box->button(QMessageBox::Ok)->click();
    });
}

// Plays a daily attack through the menu on the date the game reads, solving each puzzle by the
// arrangement it was dealt from, `tenths` of the clock a puzzle.
void PlayDaily(Form1& form, std::string& date, const std::string& dateDuringIt, int tenths,
               bool win = true) {
    ChooseFromPopup(QStringLiteral("mDailyA"));
    RightPressOn(&form, {3, 100});
    date = dateDuringIt;  // midnight passes: the attack stays the day it began
    Ticks(form, 30);
    for (int answer = 0; answer < 3 && win; ++answer) {
        Ticks(form, tenths);
        for (int s = 0; s < kSlotCount; ++s) {
            DragTile(form, form.game().board.puzzle.arrangement[s], InsideSlot(s));
        }
        QTest::mouseClick(Control(form, QStringLiteral("Command1")), Qt::LeftButton);
    }
    if (!win) {
        Ticks(form, 10000);
    }
}

}  // namespace

class DailyAttackWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void theMenuItemStandsBelowTheStartAndIsEnabledAsItIs() {
        GameInTempFolder folder;
        auto form = folder.MakeForm();
        const QList<QAction*> items = form->menuForm().mpop()->actions();
        QCOMPARE(items[0], form->menuForm().Item("mTimeA"));
        QCOMPARE(items[1], form->menuForm().Item("mDailyA"));
        QCOMPARE(items[1]->text(), QStringLiteral("今日のﾀｲﾑｱﾀｯｸ"));
        QVERIFY(items[1]->isEnabled());
        form->mDailyAClick();
        QVERIFY(!form->menuForm().Item("mTimeA")->isEnabled());
        QVERIFY(!form->menuForm().Item("mDailyA")->isEnabled());
    }

    // One game, a history of daily attacks: the first of a date is its day's result, a later one
    // a replay; a clock set back plays the earlier date's day; a date passing during an attack
    // changes nothing of it. None of them touches the best time.
    void theFirstAttackOfADateIsItsResultAndTheRestAreReplays() {
        GameInTempFolder folder("[Data]\nXPOS=1500\nYPOS=1500\nMAX=412\n");
        std::string date;
        folder.today = [&date] { return date; };
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const struct {
            const char* what;
            const char* startedOn;
            const char* dateDuringIt;
            int tenths;  // a puzzle's
            bool win;
            const char* message;
            const char* line;
        } attacks[] = {
            {"the first of a day", "2027-01-02", "2027-01-02", 100, true,
             "今日のﾀｲﾑｱﾀｯｸ 2027-01-02、今回の記録：30.0秒、1日連続",
             "Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-01-02 30.0秒 (10.0 / 10.0 / 10.0) 1日連続"},
            {"the next day's, past midnight", "2027-01-03", "2027-01-04", 123, true,
             "今日のﾀｲﾑｱﾀｯｸ 2027-01-03、今回の記録：36.9秒、2日連続",
             "Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-01-03 36.9秒 (12.3 / 12.3 / 12.3) 2日連続"},
            {"a replay", "2027-01-03", "2027-01-03", 20, true,
             "今日のﾀｲﾑｱﾀｯｸ 2027-01-03 再挑戦、今回の記録：6.0秒",
             "Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-01-03 再挑戦 6.0秒 (2.0 / 2.0 / 2.0)"},
            {"the clock set back to a day not played", "2027-01-01", "2027-01-01", 50, true,
             "今日のﾀｲﾑｱﾀｯｸ 2027-01-01、今回の記録：15.0秒、1日連続",
             "Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-01-01 15.0秒 (5.0 / 5.0 / 5.0) 1日連続"},
        };
        for (const auto& attack : attacks) {
            qInfo("%s", attack.what);
            date = attack.startedOn;
            const DailyPuzzleSet day = *DailyPuzzles(attack.startedOn);
            DailyEndSeen seen;
            const QPointer<QTimer> answer = AnswerDailyEnd(seen);
            PlayDaily(*form, date, attack.dateDuringIt, attack.tenths, attack.win);
            QVERIFY(answer.isNull());
            QCOMPARE(seen.text, QString::fromUtf8(attack.message));
            QCOMPARE(seen.copied, QString::fromUtf8(attack.line));
            QCOMPARE(seen.announced, QStringLiteral("結果をクリップボードにコピーしました"));
            QVERIFY(seen.openAfterCopy);
            // Nothing of the line gives a puzzle away: no code, no result of an equation.
            for (const Puzzle& puzzle : day) {
                QVERIFY(!seen.copied.contains(QString::fromStdString(PuzzleCode(puzzle))));
            }
            QVERIFY(!seen.copied.contains(QStringLiteral("＋")) &&
                    !seen.copied.contains(QStringLiteral("－")));
            QCOMPARE(form->game().attack.date, std::string(attack.startedOn));
        }
        QCOMPARE(folder.Read("MAX"), std::string("412"));
        QCOMPARE(form->menuForm().Item("t")->text(), QStringLiteral("41.2"));
    }

    // A time-out of the day's result is a finished, lost day: it breaks the streak, and a replay
    // after it is one.
    void aTimeOutEndsTheDayLost() {
        GameInTempFolder folder("[Data]\nXPOS=1500\nYPOS=1500\n");
        std::string date = "2027-01-05";
        folder.today = [&date] { return date; };
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        DailyEndSeen seen;
        const QPointer<QTimer> answer = AnswerDailyEnd(seen);
        PlayDaily(*form, date, date, 0, false);
        QVERIFY(answer.isNull());
        QCOMPARE(seen.text, QStringLiteral("時間切れです、今日のﾀｲﾑｱﾀｯｸ 2027-01-05、連続記録なし"));
        QCOMPARE(seen.copied,
                 QStringLiteral("Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-01-05 時間切れ (-- / -- / --)"));
        QCOMPARE(folder.Read("MAX"), std::string());
    }
};

}  // namespace corvil::test

QTEST_MAIN(corvil::test::DailyAttackWindowTest)
#include "daily_attack_window_test.moc"
