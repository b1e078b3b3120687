// Tests of the locked board: after an attack the tiles show the forbidden pointer and a tooltip
// that says why and how to unlock them, and each input they refuse beeps once.
#include <QAccessible>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include "core/answer_check.h"
#include "ui/captions.h"
#include "ui/layout.h"
#include "ui_test_support.h"

namespace corvil::test {

namespace {

// The index is part of the object name, so d = 3 looks up the control called "Picture2(3)".
QWidget* Tile(const QWidget& form, int d) {
    return Control(form, QStringLiteral("Picture2(%1)").arg(d));
}

// Answers every message box with OK while it lives.
class AnswerMessages {
  public:
    // The timer fires inside the nested event loop that a modal message box runs, which is why it
    // can click while the code that opened the box is still waiting. Polling every 2 ms lets one
    // object answer several boxes in turn.
    AnswerMessages() {
        QObject::connect(&poll_, &QTimer::timeout, [] {
            // The cast gives null for other modal widgets and when none is open, so only message
            // boxes are touched. A box answered here must have an OK button, because button()
            // returns null for a missing one.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box->button(QMessageBox::Ok)->click();
            }
        });
        poll_.start(2);
    }

  private:
    QTimer poll_;
};

// Starts an attack and wins it: three boards of the zero random source solved after the
// countdown.
void WinAnAttack(Form1& form) {
    StartAttack(form);
    // 40 ticks pass the 30 that RunOut counts ahead of its 10000, so the clock is already running
    // when the first board is solved.
    Ticks(form, 40);
    for (int answer = 0; answer < 3; ++answer) {
        SolveAndCheck(form);
    }
}

// The clock of an attack under way runs to its end.
void RunOut(Form1& form) {
    // The caller keeps an AnswerMessages alive across this call, because the message at the end of
    // the time would otherwise wait for an answer that never comes.
    Ticks(form, 30 + 10000);
}

// What the tile's tooltip shows when the pointer rests on it.
QString ToolTipShown(QWidget* tile) {
    // Sending the help event directly makes Qt's own tooltip handling run at once, without a real
    // pointer or the hover delay. The event carries the same point twice, in tile coordinates and
    // in screen coordinates.
    QHelpEvent help(QEvent::ToolTip, QPoint(8, 8), tile->mapToGlobal(QPoint(8, 8)));
    QApplication::sendEvent(tile, &help);
    // A tip that is not on the screen counts as an empty string, which is what ExpectTilesFree
    // compares with.
    const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return shown;
}

// The board's own words on its lock, as the player sees them without hovering; empty when none
// shows.
QString NoticeShown(const QWidget& form) {
    const auto* notice = Find<QLabel>(form, QStringLiteral("lockNotice"));
    return notice->isVisible() ? notice->text() : QString();
}

void ExpectTilesFree(const QWidget& form) {
    QCOMPARE(NoticeShown(form), QString());
    for (int d = 0; d < kTileCount; ++d) {
        QVERIFY(!Tile(form, d)->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(Tile(form, d)->toolTip(), QString());
    }
    // Qt hides a tooltip after a short delay: a lock's tooltip read just before is still fading.
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 5000);
    QCOMPARE(ToolTipShown(Tile(form, 3)), QString());
}

void ExpectTilesLocked(const QWidget& form, std::string_view toolTip, const QString& notice) {
    QCOMPARE(NoticeShown(form), notice);
    // A screen reader passes over it: the tiles' names say it already.
    QAccessibleInterface* read =
        QAccessible::queryAccessibleInterface(Find<QLabel>(form, QStringLiteral("lockNotice")));
    QVERIFY(read && read->state().invisible);
    QVERIFY(Tile(form, 3)->accessibleName().contains(QStringLiteral("ロック")));
    for (int d = 0; d < kTileCount; ++d) {
        QCOMPARE(Tile(form, d)->cursor().shape(), Qt::ForbiddenCursor);
        QCOMPARE(Tile(form, d)->toolTip(), QtText(toolTip));
    }
    QCOMPARE(ToolTipShown(Tile(form, 3)), QtText(toolTip));
    // Nothing else of the window changes its pointer.
    QVERIFY(!Control(form, QStringLiteral("Picture1(0)"))->testAttribute(Qt::WA_SetCursor));
    QVERIFY(!form.testAttribute(Qt::WA_SetCursor));
}

}  // namespace

class LockedBoardTest : public QObject {
    Q_OBJECT

  private slots:
    void afterAWonAttackTheTilesSayTheyAreLockedUntilTheNext() {
        GameInTempFolder folder("[Data]\nXPOS=1500\nYPOS=1500\n");
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        AnswerMessages messages;
        ExpectTilesFree(*form);

        WinAnAttack(*form);
        QCOMPARE(form->game().attack.st, std::string("timeover"));
        ExpectTilesLocked(*form, caption::kLockedTileToolTip,
                          QStringLiteral("ﾀｲﾑｱﾀｯｸ終了: 次のﾀｲﾑｱﾀｯｸ開始までロック中"));
        QCOMPARE(folder.beepCount, 0);

        // The next attack unlocks them once its clock starts.
        StartAttack(*form);
        ExpectTilesLocked(*form, caption::kCountdownTileToolTip,
                          QStringLiteral("カウントダウン中: 時計が動き出すまでロック中"));
        Ticks(*form, 30);
        ExpectTilesFree(*form);
    }

    void afterATimeOutTheTooltipSaysOnlyARestartUnlocksThem() {
        GameInTempFolder folder;
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        AnswerMessages messages;
        ExpectTilesFree(*form);
        StartAttack(*form);
        ExpectTilesLocked(*form, caption::kCountdownTileToolTip,
                          QStringLiteral("カウントダウン中: 時計が動き出すまでロック中"));
        Ticks(*form, 30);
        ExpectTilesFree(*form);
        RunOut(*form);
        ExpectTilesLocked(*form, caption::kTimedOutTileToolTip,
                          QStringLiteral("時間切れ: ゲームを起動し直すまでロック中"));
    }

    // The notice stands in the band between the tiles and the equations at every zoom: inside
    // the window, over no other control that shows, and clear of the slot cursor's frame.
    void theNoticeCoversNothingThePlayerNeeds_data() { AddZoomStepRows(); }
    void theNoticeCoversNothingThePlayerNeeds() {
        QFETCH(int, zoom);
        GameInTempFolder folder(QStringLiteral("[Data]\nZOOM=%1\n").arg(zoom).toStdString());
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        AnswerMessages messages;
        StartAttack(*form);
        RunOut(*form);
        // The cursor shown on a slot of the top row, the one nearest the notice.
        QTest::keyClick(form.get(), Qt::Key_Right);
        const auto* notice = Find<QLabel>(*form, QStringLiteral("lockNotice"));
        QVERIFY(notice->isVisible());
        QVERIFY(form->rect().contains(notice->geometry()));
        for (const QWidget* control : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control == notice || !control->isVisible()) {
                continue;
            }
            QVERIFY2(!control->geometry().intersects(notice->geometry()),
                     qPrintable(control->objectName()));
        }
    }

    // A board solved before the start stays on screen through the countdown and counts for
    // nothing: every input on it beeps once, チェック by its button and by Enter among them.
    void inTheCountdownEveryInputOnTheBoardBeepsAndTheSolvedBoardCountsForNothing() {
        GameInTempFolder folder("[Data]\nXPOS=1500\nYPOS=1500\n");
        auto form = folder.MakeForm();
        form->show();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        AnswerMessages messages;
        for (int press = 0; press < 10; ++press) {
            QTest::keyClick(form.get(), Qt::Key_H);
        }
        QVERIFY(JudgeBoard(form->game().board));
        StartAttack(*form);
        Ticks(*form, 5);
        const Board before = form->game().board;
        const auto* score = qobject_cast<QLabel*>(Control(*form, QStringLiteral("Label6")));
        const struct {
            const char* what;
            std::function<void()> act;
            int beeps;
        } inputs[] = {
            {"チェック clicked",
             [&] { QTest::mouseClick(Control(*form, QStringLiteral("Command1")), Qt::LeftButton); },
             1},
            {"Enter", [&] { QTest::keyClick(form.get(), Qt::Key_Return); }, 1},
            {"a drag of a tile",
             [&] {
                 DragTile(*form, 2, {150, 20});
             },
             1},
            {"a digit key", [&] { QTest::keyClick(form.get(), Qt::Key_3); }, 1},
            {"Delete", [&] { QTest::keyClick(form.get(), Qt::Key_Delete); }, 1},
            {"H, the hint", [&] { QTest::keyClick(form.get(), Qt::Key_H); }, 1},
            {"Ctrl+Z, undo", [&] { QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier); },
             1},
            {"an arrow key", [&] { QTest::keyClick(form.get(), Qt::Key_Left); }, 0},
        };
        for (const auto& input : inputs) {
            const int beepsBefore = folder.beepCount;
            input.act();
            QVERIFY2(folder.beepCount - beepsBefore == input.beeps,
                     qPrintable(QStringLiteral("%1: %2 beeps")
                                    .arg(input.what)
                                    .arg(folder.beepCount - beepsBefore)));
            QCOMPARE(score->text(), QStringLiteral("0/3問正解"));
        }
        QCOMPARE(form->game().board.slotText, before.slotText);
        QCOMPARE(form->game().board.tileLeft, before.tileLeft);
        QCOMPARE(form->game().attack.mCount, 0);
        Ticks(*form, 25);
        QCOMPARE(form->game().board.puzzlesDealt, before.puzzlesDealt + 1);
        const std::array<std::string, kSlotCount> empty{};
        QCOMPARE(form->game().board.slotText, empty);
    }

    void eachInputTheLockedTilesRefuseBeepsOnce() {
        GameInTempFolder folder("[Data]\nXPOS=1500\nYPOS=1500\n");
        auto form = folder.MakeForm();
        form->show();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        AnswerMessages messages;

        // Free tiles never beep.
        DragTile(*form, 4, InsideSlot(0));
        QTest::keyClick(form.get(), Qt::Key_Right);
        QTest::keyClick(form.get(), Qt::Key_5);
        QTest::keyClick(form.get(), Qt::Key_Delete);
        QCOMPARE(folder.beepCount, 0);
        DragTile(*form, 4, {150, 20});

        WinAnAttack(*form);
        QCOMPARE(folder.beepCount, 0);
        const Board before = form->game().board;
        const struct {
            const char* what;
            std::function<void()> act;
            int beeps;
        } inputs[] = {
            {"a drag of a tile", [&] { DragTile(*form, 2, InsideSlot(0)); }, 1},
            {"a click on a tile", [&] { DragTile(*form, 7, Tile(*form, 7)->geometry().center()); },
             1},
            {"a digit key", [&] { QTest::keyClick(form.get(), Qt::Key_3); }, 1},
            {"Delete", [&] { QTest::keyClick(form.get(), Qt::Key_Delete); }, 1},
            {"H, the hint", [&] { QTest::keyClick(form.get(), Qt::Key_H); }, 1},
            {"Ctrl+Z, undo", [&] { QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier); },
             1},
            {"Ctrl+Y, redo", [&] { QTest::keyClick(form.get(), Qt::Key_Y, Qt::ControlModifier); },
             1},
            {"an arrow key", [&] { QTest::keyClick(form.get(), Qt::Key_Left); }, 0},
            {"a right press on a tile, which opens the menu",
             [&] {
                 WhenPopupOpens([](QMenu* menu) { menu->close(); });
                 SendMouse(Tile(*form, 5), QEvent::MouseButtonPress, {8, 8}, Qt::RightButton,
                           Qt::RightButton);
             },
             0},
            {"a click on the background",
             [&] {
                 QTest::mouseClick(form.get(), Qt::LeftButton, {}, {150, 40});
             },
             0},
            {"the zoom keys",
             [&] {
                 QTest::keyClick(form.get(), Qt::Key_Plus, Qt::ControlModifier);
                 QTest::keyClick(form.get(), Qt::Key_0, Qt::ControlModifier);
             },
             0},
        };
        for (const auto& input : inputs) {
            const int beepsBefore = folder.beepCount;
            input.act();
            QVERIFY2(folder.beepCount - beepsBefore == input.beeps,
                     qPrintable(QStringLiteral("%1: %2 beeps")
                                    .arg(input.what)
                                    .arg(folder.beepCount - beepsBefore)));
        }
        QCOMPARE(form->game().board.slotText, before.slotText);
        QCOMPARE(form->game().board.tileLeft, before.tileLeft);
    }
};

}  // namespace corvil::test

QTEST_MAIN(corvil::test::LockedBoardTest)
#include "locked_board_test.moc"
