// Tests of the main window's wiring: start-up, tile drags, the popup, the time attack's messages
// and menu states, and the roads out of the program.
#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "ui/SlotRecordBox.h"
#include "ui/frmMenu.h"
#include "ui/layout.h"
#include "ui_test_support.h"

namespace corvil::test {

namespace {

// A child's position counts from its parent, a window's from the screen with its frame included.
// Whole pixels are multiplied up, so an expected value compares equal only if it is a multiple of
// kTwipsPerPixel.
QPoint TwipsAt(const QWidget* widget) {
    return widget->pos() * kTwipsPerPixel;
}

// Answers every message box that opens with OK, noting what it said and what the window
// showed behind it.
class MessageRecorder {
  public:
    // Copies taken while the box is still open. They are needed because the window moves on once
    // OK is clicked: after a won attack the score goes back to its start text and the clock is
    // hidden.
    struct Seen {
        QString text;
        QString title;
        QString score;  // Label6
        QString clock;  // Label5
        bool clockVisible;
        QColor clockColour;
        int buttons;
        QMessageBox::Icon icon;
    };

    // A modal box holds up the code that opened it but runs an event loop of its own, in which
    // this timer still fires, so the test itself need not be in control to answer it. The lambda
    // keeps a reference to the form, which therefore has to outlive the recorder.
    explicit MessageRecorder(const QWidget& form) {
        QObject::connect(&poll_, &QTimer::timeout, [this, &form] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A box may still be the active modal widget at the next tick, and this keeps it from
            // being noted twice. The QPointer turns null when the box is deleted, so a later box
            // at the same address still counts as new.
            if (!box || box == answered_) {
                return;
            }
            // Set before the click, so that a tick arriving while the click is handled finds the
            // box already answered.
            answered_ = box;
            const auto* clock = Find<QLabel>(form, QStringLiteral("Label5"));
            seen.push_back({box->text(), box->windowTitle(),
                            Find<QLabel>(form, QStringLiteral("Label6"))->text(), clock->text(),
                            clock->isVisible(), clock->palette().color(QPalette::WindowText),
                            static_cast<int>(box->buttons().size()), box->icon()});
            // Comes after the snapshot, as the click lets the window carry on. The box must have
            // an OK button.
            box->button(QMessageBox::Ok)->click();
        });
        poll_.start(2);
    }

    // Grows by one entry per box. A reference to an entry may dangle once another message is
    // noted.
    std::vector<Seen> seen;

  private:
    QTimer poll_;
    QPointer<QMessageBox> answered_;
};

// Reads the digit that the game holds for slot s from its hidden record box. An empty string means
// an empty slot.
QString SlotRecord(const Form1& form, int s) {
    return Find<SlotRecordBox>(form, QStringLiteral("Text1(%1)").arg(s))->text();
}

}  // namespace

class Form1Test : public QObject {
    Q_OBJECT

  private slots:
    void firstStartCentresTheWindowAndLaysOutTheControls() {
        GameInTempFolder folder;
        auto form = folder.MakeForm();

        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize outer = form->frameGeometry().size();
        // The halving is an integer division in twips, and only its result is rounded to pixels.
        // On a screen 800 wide with a frame of 295, 505 * 15 / 2 gives 3787 twips, and 3787 / 15.0
        // rounds to 252.
        const int left = (screen->geometry().width() - outer.width()) * kTwipsPerPixel / 2;
        const int top = (screen->geometry().height() - outer.height()) * kTwipsPerPixel / 2;
        // Left and Top in twips, placed at the nearest whole pixel.
        QCOMPARE(form->pos(), QPoint(qRound(left / 15.0), qRound(top / 15.0)));
        QCOMPARE(form->size(), QSize(295, 124));
        QCOMPARE(form->windowTitle(), QStringLiteral("Corvil"));
        QVERIFY(!(form->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));

        // Times are in tenths of a second. 10000 stands for no record yet, which the menu shows as
        // two dashes.
        QCOMPARE(form->game().attack.maxTime, 10000);
        QCOMPARE(form->menuForm().Item("t")->text(), QStringLiteral("--"));

        // The operator and equals labels moved 2 pixels right and down, the results down only.
        QCOMPARE(TwipsAt(Control(*form, QStringLiteral("Label2(0)"))), QPoint(390, 750));
        QCOMPARE(TwipsAt(Control(*form, QStringLiteral("Label3(0)"))), QPoint(870, 750));
        QCOMPARE(TwipsAt(Control(*form, QStringLiteral("Label4(0)"))), QPoint(1080, 750));
        // The record boxes stay hidden beneath the slot pictures, and both must share one position
        // for a slot.
        for (int s = 0; s < kSlotCount; ++s) {
            const QWidget* record = Control(*form, QStringLiteral("Text1(%1)").arg(s));
            QVERIFY(record->isHidden());
            QCOMPARE(Control(*form, QStringLiteral("Picture1(%1)").arg(s))->pos(), record->pos());
        }
        // The board keeps the home places in twips, 360 apart: tile 3 belongs at 120 + 1080 =
        // 1200. A tile dropped outside the slots returns there.
        for (int d = 0; d < kTileCount; ++d) {
            QCOMPARE(form->game().board.homeX[d], 120 + 360 * d);
            QCOMPARE(form->game().board.homeY[d], 240);
            QCOMPARE(TwipsAt(Control(*form, QStringLiteral("Picture2(%1)").arg(d))),
                     QPoint(120 + 360 * d, 240));
        }
        QVERIFY(Control(*form, QStringLiteral("Command2"))->isHidden());

        // The first puzzle of the zero source: all "＋", results 5, 7, 9, 11 and 13.
        const QStringList results{"5", "7", "9", "11", "13"};
        // The results add up to 45, the sum of the digits 0 to 9, as five additions that use each
        // digit once must.
        for (int i = 0; i < kEquationCount; ++i) {
            QCOMPARE(Find<QLabel>(*form, QStringLiteral("Label2(%1)").arg(i))->text(),
                     QStringLiteral("＋"));
            QCOMPARE(Find<QLabel>(*form, QStringLiteral("Label4(%1)").arg(i))->text(), results[i]);
        }
        QCOMPARE(Find<QLabel>(*form, QStringLiteral("Label6"))->text(), QStringLiteral("0問正解"));
        QCOMPARE(Find<QLabel>(*form, QStringLiteral("Label1"))->text(),
                 QStringLiteral("0～9の全ての数字を使って計算を成立させてください"));
    }

    void storedSettingsPlaceTheWindowAndGiveTheBestTime_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QPoint>("position");  // twips; (-1, -1) for centred
        QTest::addColumn<QString>("bestTime");
        QTest::addColumn<int>("maxTime");
        QTest::newRow("all three") << "[Data]\nXPOS=3825\nYPOS=3990\nMAX=123\n"
                                   << QPoint(3825, 3990) << "12.3" << 123;
        QTest::newRow("XPOS 0 is present") << "[Data]\nXPOS=0\n" << QPoint(0, 0) << "--" << 10000;
        QTest::newRow("MAX 11") << "[Data]\nXPOS=15\nYPOS=30\nMAX=11\n"
                                << QPoint(15, 30) << "1.1" << 11;
        QTest::newRow("MAX 123.5 rounds to even") << "[Data]\nXPOS=0\nYPOS=0\nMAX=123.5\n"
                                                  << QPoint(0, 0) << "12.4" << 124;
        QTest::newRow("MAX 124.5 rounds to even") << "[Data]\nXPOS=0\nYPOS=0\nMAX=124.5\n"
                                                  << QPoint(0, 0) << "12.4" << 124;
        QTest::newRow("MAX 10 is none") << "[Data]\nXPOS=0\nYPOS=0\nMAX=10\n"
                                        << QPoint(0, 0) << "--" << 10000;
        QTest::newRow("negative MAX is none") << "[Data]\nXPOS=0\nYPOS=0\nMAX=-5\n"
                                              << QPoint(0, 0) << "--" << 10000;
        QTest::newRow("left of the screen") << "[Data]\nXPOS=-1200\nYPOS=45\n"
                                            << QPoint(-1200, 45) << "--" << 10000;
        QTest::newRow("no number reads as 0") << "[Data]\nXPOS=abc\nYPOS=abc\nMAX=abc\n"
                                              << QPoint(0, 0) << "--" << 10000;
        // As the native Wayland session leaves a file, which never holds a place.
        QTest::newRow("MAX without XPOS: centred, best time read")
            << "[Data]\nMAX=500\n"
            << QPoint(-1, -1) << "50.0" << 500;
        QTest::newRow("beyond every screen: centred, best time read")
            << "[Data]\nXPOS=15000\nYPOS=45\nMAX=123\n"
            << QPoint(-1, -1) << "12.3" << 123;
    }
    void storedSettingsPlaceTheWindowAndGiveTheBestTime() {
        QFETCH(QString, settings);
        QFETCH(QPoint, position);
        QFETCH(QString, bestTime);
        QFETCH(int, maxTime);
        GameInTempFolder folder(settings.toStdString());
        auto form = folder.MakeForm();
        if (position != QPoint(-1, -1)) {
            QCOMPARE(TwipsAt(form.get()), position);
        } else {
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            QCOMPARE(form->frameGeometry().center().x() / 4, screen.center().x() / 4);
        }
        QCOMPARE(form->menuForm().Item("t")->text(), bestTime);
        QCOMPARE(form->game().attack.maxTime, maxTime);
    }

    // The numbers do not fit into 32 bits. The window must still open, with the position dropped
    // and the negative time counted as no record.
    void valuesBeyondEveryRangeStartTheGame() {
        GameInTempFolder folder(
            "[Data]\nXPOS=99999999999999\nYPOS=-99999999999999\n"
            "MAX=-99999999999\n");
        auto form = folder.MakeForm();
        QCOMPARE(form->game().attack.maxTime, 10000);
        // Far beyond the screen, so it opens centred, as a first start does.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Dividing a QPoint rounds each coordinate to the nearest whole number, which again allows
        // for small differences, here on both axes.
        QCOMPARE(form->frameGeometry().center() / 4, screen.center() / 4);
    }

    void aDraggedTileLandsInTheSlotOfItsGrabbedPoint() {
        GameInTempFolder folder;
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QWidget* tile = Control(*form, QStringLiteral("Picture2(3)"));

        DragTile(*form, 3, InsideSlot(0));
        QCOMPARE(SlotRecord(*form, 0), QStringLiteral("3"));
        // The tile snaps to the slot's own place, wherever inside the slot it was let go.
        QCOMPARE(TwipsAt(tile), QPoint(120, 720));
        // Qt stacks sibling widgets in the order of the child list, so the last child is the one
        // in front.
        QCOMPARE(form->children().last(), tile);  // raised, and it stays in front

        // Onto a slot that holds a tile: the newcomer stays, the other goes home.
        DragTile(*form, 4, InsideSlot(0));
        QCOMPARE(SlotRecord(*form, 0), QStringLiteral("4"));
        QCOMPARE(TwipsAt(tile), QPoint(120 + 360 * 3, 240));

        // Away from every slot: home again, and its slot is empty.
        DragTile(*form, 4, {150, 20});
        QCOMPARE(SlotRecord(*form, 0), QString());
        QCOMPARE(TwipsAt(Control(*form, QStringLiteral("Picture2(4)"))),
                 QPoint(120 + 360 * 4, 240));
    }

    void theCheckButtonKeepsTheKeyboardAfterACorrectBoard() {
        GameInTempFolder folder;
        auto form = folder.MakeForm();
        form->show();
        // Waits for the window to be active, not merely exposed, because hasFocus is true only in
        // the active window.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QWidget* check = Control(*form, QStringLiteral("Command1"));
        check->setFocus();
        SolveAndCheck(*form);
        QCOMPARE(Find<QLabel>(*form, QStringLiteral("Label6"))->text(), QStringLiteral("1問正解"));
        QVERIFY(check->hasFocus());
        // The zero source gives the next puzzle the same solution, so tile s in slot s is right
        // again. The tiles have to be laid anew before the second check.
        for (int s = 0; s < kSlotCount; ++s) {
            DragTile(*form, s, InsideSlot(s));
        }
        // Space presses the button that has the focus, so a second correct answer shows that the
        // keyboard alone is enough to go on.
        QTest::keyClick(check, Qt::Key_Space);
        QCOMPARE(Find<QLabel>(*form, QStringLiteral("Label6"))->text(), QStringLiteral("2問正解"));
    }

    void rightPressesOpenThePopupOnlyWhereTheyShould_data() {
        QTest::addColumn<QString>("control");  // empty for the window's background
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("opens");
        QTest::newRow("background, right") << "" << int(Qt::RightButton) << true;
        QTest::newRow("clock, right") << "Label5" << int(Qt::RightButton) << true;
        QTest::newRow("tile, right") << "Picture2(4)" << int(Qt::RightButton) << true;
        QTest::newRow("background, left") << "" << int(Qt::LeftButton) << false;
        QTest::newRow("clock, left") << "Label5" << int(Qt::LeftButton) << false;
        QTest::newRow("clock, middle") << "Label5" << int(Qt::MiddleButton) << false;
        // Qt hands a mouse press that a label or button ignores to its parent. These controls must
        // keep a right press to themselves, or the background would open the popup for them.
        for (const char* name : {"Label1", "Label2(0)", "Label3(0)", "Label4(0)", "Label6",
                                 "Picture1(0)", "Command1"}) {
            QTest::newRow(name) << name << int(Qt::RightButton) << false;
        }
    }
    void rightPressesOpenThePopupOnlyWhereTheyShould() {
        QFETCH(QString, control);
        QFETCH(int, button);
        QFETCH(bool, opens);
        GameInTempFolder folder;
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QWidget* target = control.isEmpty() ? form.get() : Control(*form, control);
        const QPoint at = control.isEmpty() ? QPoint(3, 100) : QPoint(3, 3);
        const QPoint tileBefore = Control(*form, QStringLiteral("Picture2(4)"))->pos();

        bool opened = false;
        // Set up before the press, because an open menu runs its own event loop and has to be
        // closed from inside it. The QPointer allows for the timer being gone by the time the test
        // ends.
        const QPointer<QTimer> poll = WhenPopupOpens([&opened](QMenu* menu) {
            opened = true;
            menu->close();
        });
        const auto mouseButton = static_cast<Qt::MouseButton>(button);
        SendMouse(target, QEvent::MouseButtonPress, at, mouseButton, mouseButton);
        // Gives the poll time to find a menu, so that the rows expecting none do not pass merely
        // by looking too early.
        QTest::qWait(30);
        QCOMPARE(opened, opens);
        QCOMPARE(Control(*form, QStringLiteral("Picture2(4)"))->pos(), tileBefore);
        // Where no menu opened the timer may still be waiting, and its callback refers to the
        // local flag opened. Deleting it keeps it from firing in a later row; deleting null does
        // nothing.
        delete poll.data();
    }

    void nothingTheWindowAsksForRunsWhileThePopupIsOpenButTheClockGoesOn() {
        GameInTempFolder folder;
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        StartAttack(*form);
        // The countdown takes 30 ticks, so the run itself starts at 0 and the single tick inside
        // the menu brings it to 1.
        Ticks(*form, 30);
        for (int s = 0; s < kSlotCount; ++s) {
            DragTile(*form, s, InsideSlot(s));
        }
        QString scoreInMenu;
        float clockInMenu = 0;
        // Both handlers are called directly from the menu's loop. The check must be ignored,
        // leaving the score at 0/3, while the tick must still count.
        WhenPopupOpens([&](QMenu* menu) {
            form->Command1Click();  // a solved board, checked from inside the menu's loop
            form->Timer1Timer();
            scoreInMenu = Find<QLabel>(*form, QStringLiteral("Label6"))->text();
            clockInMenu = form->game().attack.ta;
            menu->close();
        });
        // Returns once the callback has closed the menu, so both values are filled in when they
        // are compared.
        RightPressOn(form.get(), {3, 100});
        QCOMPARE(scoreInMenu, QStringLiteral("0/3問正解"));
        QCOMPARE(clockInMenu, 1.0f);
        // The same board now counts, which proves that the check inside the menu was refused
        // because of the menu and not because of a wrong answer.
        form->Command1Click();
        QCOMPARE(Find<QLabel>(*form, QStringLiteral("Label6"))->text(),
                 QStringLiteral("1/3問正解"));
    }

    // Two copies on one settings file: the other stores its record while this one plays. The
    // time is a record only against the better of the two, and the file keeps the better one.
    void aWonAttackIsComparedWithTheBestTimeTheFileHoldsThen_data() {
        QTest::addColumn<QString>("storedMeanwhile");  // MAX as the other copy left it
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("stored");
        QTest::newRow("slower than the other copy's") << "300"
                                                      << "今回の記録：35.0秒"
                                                      << "30.0"
                                                      << "300";
        QTest::newRow("tied with it") << "350"
                                      << "今回の記録：35.0秒"
                                      << "35.0"
                                      << "350";
        QTest::newRow("faster than both") << "400"
                                          << "新記録！：35.0秒"
                                          << "35.0"
                                          << "350";
    }
    void aWonAttackIsComparedWithTheBestTimeTheFileHoldsThen() {
        QFETCH(QString, storedMeanwhile);
        QFETCH(QString, message);
        QFETCH(QString, menu);
        QFETCH(QString, stored);
        GameInTempFolder folder("[Data]\nXPOS=0\nYPOS=0\nMAX=412\n");
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        MessageRecorder messages(*form);
        StartAttack(*form);
        Ticks(*form, 30 + 340);
        for (int answer = 1; answer <= 2; ++answer) {
            SolveAndCheck(*form);
        }
        QVERIFY(
            WriteIniString(folder.settingsFile(), "Data", "MAX", storedMeanwhile.toStdString()));
        Ticks(*form, 10);
        SolveAndCheck(*form);

        QCOMPARE(messages.seen.size(), std::size_t{1});
        QCOMPARE(messages.seen.front().text, message);
        QCOMPARE(form->menuForm().Item("t")->text(), menu);
        QCOMPARE(QString::fromStdString(folder.Read("MAX")), stored);
    }

    // The settings hold no MAX, so the first finished run beats the default of 10000 and has to be
    // announced as a record.
    void aWonAttackAnnouncesItsRecordWhileShowingTheThirdAnswer() {
        GameInTempFolder folder("[Data]\nXPOS=0\nYPOS=0\n");
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Must exist before the third answer, as the message would otherwise wait for a click that
        // never comes.
        MessageRecorder messages(*form);
        QAction* start = form->menuForm().Item("mTimeA");

        StartAttack(*form);
        QVERIFY(!start->isEnabled());
        const auto* clock = Find<QLabel>(*form, QStringLiteral("Label5"));
        QCOMPARE(clock->text(), QStringLiteral("3"));
        QCOMPARE(clock->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QCOMPARE(Find<QLabel>(*form, QStringLiteral("Label6"))->text(),
                 QStringLiteral("0/3問正解"));
        QVERIFY(form->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());

        // Ten ticks make a second: 30 use up the countdown from 3 and turn the clock from blue to
        // black, and the 45 after them are the 4.5 seconds of the run.
        Ticks(*form, 30);
        QCOMPARE(clock->text(), QStringLiteral("0.0"));
        QCOMPARE(clock->palette().color(QPalette::WindowText), QColor(0, 0, 0));
        Ticks(*form, 45);
        for (int answer = 1; answer <= 3; ++answer) {
            SolveAndCheck(*form);
        }
        QCOMPARE(messages.seen.size(), std::size_t{1});
        // Refers into the recorder's vector and is used only up to the second attack, whose
        // message may move the entries.
        const MessageRecorder::Seen& record = messages.seen.front();
        QCOMPARE(record.text, QStringLiteral("新記録！：4.5秒"));
        QCOMPARE(record.title, QStringLiteral("Corvil"));
        QCOMPARE(record.buttons, 1);
        QCOMPARE(record.icon, QMessageBox::NoIcon);
        // The score still reads 3/3 behind the message. It is reset only after the box has closed,
        // as the check further down shows.
        QCOMPARE(record.score, QStringLiteral("3/3問正解"));
        QVERIFY(record.clockVisible);

        // The file stores tenths as a whole number, so 4.5 seconds is written as 45.
        QCOMPARE(folder.Read("MAX"), std::string("45"));
        QCOMPARE(form->menuForm().Item("t")->text(), QStringLiteral("4.5"));
        QVERIFY(start->isEnabled());
        QVERIFY(!clock->isVisible());
        QCOMPARE(Find<QLabel>(*form, QStringLiteral("Label6"))->text(), QStringLiteral("0問正解"));
        QVERIFY(!form->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());

        // The tiles are locked until the next attack starts.
        DragTile(*form, 0, InsideSlot(0));
        QCOMPARE(SlotRecord(*form, 0), QString());

        // The same time again is no record.
        StartAttack(*form);
        // 30 ticks of countdown and 45 of play make 4.5 seconds again. A record must be strictly
        // faster, so an equal time gets the plain message and MAX stays as it was.
        Ticks(*form, 75);
        for (int answer = 1; answer <= 3; ++answer) {
            SolveAndCheck(*form);
        }
        QCOMPARE(messages.seen.size(), std::size_t{2});
        QCOMPARE(messages.seen.back().text, QStringLiteral("今回の記録：4.5秒"));
        QCOMPARE(folder.Read("MAX"), std::string("45"));
    }

    void theTimeOutIsShownOnceAndLocksTheTilesForTheRun() {
        GameInTempFolder folder;
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        MessageRecorder messages(*form);

        StartAttack(*form);
        // Leaves the clock at 999.9, one tick before the end, to show that the message does not
        // come early. The next tick reaches 10000 tenths, shown as 1000.0.
        Ticks(*form, 30 + 9999);
        QCOMPARE(messages.seen.size(), std::size_t{0});
        Ticks(*form, 1);
        QCOMPARE(messages.seen.size(), std::size_t{1});
        const MessageRecorder::Seen& timeUp = messages.seen.front();
        QCOMPARE(timeUp.text, QStringLiteral("時間切れです"));
        QCOMPARE(timeUp.clock, QStringLiteral("1000.0"));
        QCOMPARE(timeUp.clockColour, QColor(0, 0, 0));

        // Unlike a won attack, a time-out leaves the start item disabled and the clock in view;
        // the timer stops and the tiles are locked in both cases.
        QVERIFY(!form->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
        QVERIFY(!form->menuForm().Item("mTimeA")->isEnabled());
        QVERIFY(Control(*form, QStringLiteral("Label5"))->isVisible());
        DragTile(*form, 0, InsideSlot(0));
        QCOMPARE(SlotRecord(*form, 0), QString());
    }

    // The tile has the mouse while it is dragged. If it kept it when the message opens, the click
    // on OK would not reach the button and the box could not be closed.
    void aMessageOpenedDuringADragCanBeClickedAway() {
        GameInTempFolder folder;
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        StartAttack(*form);
        Ticks(*form, 30 + 9999);
        QWidget* tile = Control(*form, QStringLiteral("Picture2(3)"));

        bool clickedAway = false;
        WhenModalOpens([&clickedAway](QWidget* box) {
            QAbstractButton* ok = qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok);
            // The player lets go of the tile, then clicks OK.
            QTest::mouseRelease(ok, Qt::LeftButton);
            QTest::mouseClick(ok, Qt::LeftButton);
            clickedAway = !box->isVisible();
            if (!clickedAway) {
                // Closes the box by force if the click had no effect, so the test fails at its
                // check and does not hang.
                static_cast<QDialog*>(box)->done(0);
            }
        });
        // Queued before the press, so that it runs in the event loop that is active while the tile
        // is held. The move carries the left button as still down, and the tick after it is the
        // one that ends the time.
        QTimer::singleShot(0, tile, [&form, tile] {
            SendMouse(tile, QEvent::MouseMove, {9, 9}, Qt::NoButton, Qt::LeftButton);
            form->Timer1Timer();  // the time-out comes while the tile is held
        });
        // Returns only after the drag and the message are over, which is why clickedAway can be
        // checked at once.
        SendMouse(tile, QEvent::MouseButtonPress, {8, 8}, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(clickedAway);
        QCOMPARE(form->game().attack.st, std::string("timeover"));
    }

    void everyRoadOutWritesThePositionBeforeTheEnd_data() {
        QTest::addColumn<QString>("road");
        QTest::newRow("close box") << "close";
        QTest::newRow("終了") << "mend";
        QTest::newRow("close box during an attack") << "attack";
    }
    void everyRoadOutWritesThePositionBeforeTheEnd() {
        QFETCH(QString, road);
        GameInTempFolder folder("[Data]\nXPOS=150\nYPOS=300\nMAX=77\n");
        Form1Options options;
        options.executable = folder.executable();
        options.random = std::make_unique<ZeroRandom>();
        std::vector<std::string> atTheEnd;
        int ends = 0;
        options.endProcess = [&] {
            ++ends;
            if (atTheEnd.empty()) {
                atTheEnd = {folder.Read("XPOS"), folder.Read("YPOS"), folder.Read("MAX")};
            }
        };
        Form1 form(std::move(options));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.move(form.pos() + QPoint(20, 10));
        const QPoint expected = TwipsAt(&form);

        MessageRecorder messages(form);
        if (road == "attack") {
            StartAttack(form);
        }
        if (road == "mend") {
            ChooseFromPopup(QStringLiteral("mend"));
            RightPressOn(&form, {3, 100});
        } else {
            form.close();
        }
        QCOMPARE(atTheEnd, (std::vector<std::string>{std::to_string(expected.x()),
                                                     std::to_string(expected.y()), "77"}));
        QVERIFY(messages.seen.empty());
        // The menu form's close, which the main window's causes and which causes the main
        // window's, leads to no second end.
        QCOMPARE(ends, 1);
        QVERIFY(!form.isVisible());
        QVERIFY(!form.menuForm().isVisible());
    }

    void screenReadersFindEveryControl() {
        GameInTempFolder folder;
        auto form = folder.MakeForm();
        // Asks for the name as a screen reader would. The names carry state as well: where a tile
        // lies, whether a slot is empty, and for a result label its whole equation.
        auto name = [&](const QString& control) {
            return QAccessible::queryAccessibleInterface(Control(*form, control))
                ->text(QAccessible::Name);
        };
        QCOMPARE(name(QStringLiteral("Picture2(7)")), QStringLiteral("数字 7: 元の位置"));
        QCOMPARE(name(QStringLiteral("Picture1(2)")), QStringLiteral("式4の左: 空き"));
        QCOMPARE(name(QStringLiteral("Label6")), QStringLiteral("0問正解"));
        QCOMPARE(name(QStringLiteral("Label4(1)")), QStringLiteral("式2: 空き ＋ 空き ＝ 7"));
        QCOMPARE(name(QStringLiteral("Command1")), QStringLiteral("チェック"));
    }

    void theWindowIsDrawnAtTheScreensPixelDensity() {
        GameInTempFolder folder;
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const qreal density = form->devicePixelRatioF();
        // The density is checked against the variable only when a run sets it; otherwise the test
        // takes the screen's own and scales its expectations by it.
        if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
            QCOMPARE(density, qgetenv("QT_SCALE_FACTOR").toDouble());
        }
        const QImage image = form->grab().toImage();
        // The grabbed image is measured in device pixels: 590 by 248 at a density of 2.
        QCOMPARE(image.size(), QSize(295, 124) * density);
        // Logical places do not change with the density.
        QCOMPARE(TwipsAt(Control(*form, QStringLiteral("Label2(0)"))), QPoint(390, 750));
        // The digit's ink lies inside its tile, drawn at full density.
        const QPoint tile = Control(*form, QStringLiteral("Picture2(1)"))->pos();
        // Tile 1 lies at 480, 240 twips, which is pixel 32, 16. At a density of 2 its square
        // starts at 64, 32 and is 34 pixels wide.
        const QRect tileInImage(tile * density, QSize(17, 17) * density);
        const QColor tileColour(255, 224, 192);
        int ink = 0;
        for (int y = tileInImage.top(); y <= tileInImage.bottom(); ++y) {
            for (int x = tileInImage.left(); x <= tileInImage.right(); ++x) {
                // Counts dark pixels as ink. The tile's own colour is far lighter than the limit
                // of 100, so the background adds nothing.
                ink += image.pixelColor(x, y).lightness() < 100 ? 1 : 0;
            }
        }
        // Ink covers an area, so the least amount grows with the square of the density: 4 pixels
        // at 1, 16 at 2.
        QVERIFY2(ink >= 4 * density * density, qPrintable(QString::number(ink)));
        // This point lies to the lower right within the tile, clear of the digit, and must show
        // the plain tile colour.
        QCOMPARE(image.pixelColor(tileInImage.topLeft() + QPoint(13, 13) * density), tileColour);
    }
};

}  // namespace corvil::test

// Supplies main with the QApplication that widgets need. The moc output is included below because
// a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(corvil::test::Form1Test)
#include "form1_test.moc"
