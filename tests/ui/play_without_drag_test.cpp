// Tests of playing without a drag: the keyboard's slot cursor, choosing a tile by a click, a
// finger on a touch screen, and what a screen reader is told as the board changes.
#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPointingDevice>
#include <QTest>

#include "ui/SlotRecordBox.h"
#include "ui_test_support.h"

namespace corvil::test {

namespace {

// The digit of the tile recorded in slot s as text, or an empty string when the slot is empty.
QString SlotRecord(const QWidget& form, int s) {
    return Find<SlotRecordBox>(form, QStringLiteral("Text1(%1)").arg(s))->text();
}

QString AccessibleName(const QWidget& form, const QString& control) {
    // Asks Qt's accessibility interface for the name, which is what a screen reader receives, and
    // not the widget's own property.
    return QAccessible::queryAccessibleInterface(Control(form, control))->text(QAccessible::Name);
}

bool Shown(const QWidget& form, const char* mark) {
    // isHidden() looks only at the control's own state. isVisible() would be false for every
    // control in the tests that never show the window.
    return !Control(form, QLatin1String(mark))->isHidden();
}

// A key as the player types it: to whatever holds the keyboard focus.
void Type(QWidget& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    // The focus moves with the slot cursor, so the receiver is looked up anew for each key; the
    // form itself takes the key when nothing has the focus.
    QTest::keyClick(focus ? focus : &form, key, modifiers);
}

// A press and a release at the same point: no drag, however the game reads it.
void Click(QWidget* target, QPoint at = {8, 8}) {
    // The release is queued before the press is sent, because the game may follow the pointer in a
    // loop inside the press and would otherwise never see the button go up.
    QTimer::singleShot(0, target, [target, at] {
        SendMouse(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    });
    SendMouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    // If the press returned without running the queue, the release is still waiting there as a
    // queued call to the target, and this delivers it. If it has already been delivered, nothing
    // happens here.
    QCoreApplication::sendPostedEvents(target, QEvent::MetaCall);
}

QWidget* Tile(const QWidget& form, int d) {
    return Control(form, QStringLiteral("Picture2(%1)").arg(d));
}

QWidget* SlotFrame(const QWidget& form, int s) {
    return Control(form, QStringLiteral("Picture1(%1)").arg(s));
}

// The window shown and active, so that keys reach its focus.
std::unique_ptr<Form1> ActiveForm(GameInTempFolder& folder) {
    auto form = folder.MakeForm();
    form->show();
    QApplication::setActiveWindow(form.get());
    if (!QTest::qWaitForWindowActive(form.get())) {
        // QVERIFY leaves a function with a plain return, which one that returns a value cannot
        // use, so a failure here ends the whole program.
        qFatal("the window did not become active");
    }
    return form;
}

std::unique_ptr<Form1> ShownForm(GameInTempFolder& folder) {
    auto form = folder.MakeForm();
    form->show();
    // The touch tests need the native window on the screen but no keyboard focus, so waiting for
    // exposure is enough.
    if (!QTest::qWaitForWindowExposed(form.get())) {
        qFatal("the window was not shown");
    }
    return form;
}

// An attack whose time runs out, its message answered: the tiles stay locked.
void TimeOut(Form1& form) {
    StartAttack(form);
    // Set up before the ticks, since the message opens inside the last of them and that call
    // cannot return until the box is closed.
    WhenModalOpens([](QWidget* box) { static_cast<QDialog*>(box)->done(0); });
    // The 30 ticks of the countdown come first, then the 10000 of the clock itself.
    for (int tick = 0; tick < 30 + 10000; ++tick) {
        form.Timer1Timer();
    }
    // A board that was not locked would make the caller's checks meaningless, so the state is
    // verified before going on.
    if (form.game().attack.st != "timeover") {
        qFatal("the attack did not time out");
    }
}

}  // namespace

// Input reaches the game in three ways here: keys go to the focus widget, mouse events go straight
// to a control, and touches go through the native window. The key tests therefore need an active
// window and the touch tests an exposed one, while the click tests work on a form that was never
// shown. Results are read from the slot records, the tile positions, the two marks and the
// accessible names.
class PlayWithoutDragTest : public QObject {
    Q_OBJECT

  private slots:
    void aBoardIsSolvedAndCheckedWithTheKeyboardAlone() {
        GameInTempFolder folder;
        auto form = ActiveForm(folder);
        QVERIFY(!Shown(*form, "slotCursor"));

        Type(*form, Qt::Key_Right);  // the first key only shows the cursor, on slot 0
        QVERIFY(Shown(*form, "slotCursor"));
        QCOMPARE(QApplication::focusWidget(), SlotFrame(*form, 0));
        // The zero random source's puzzle is solved by tile s in slot s.
        const std::pair<Qt::Key, int> moves[] = {
            {Qt::Key_Right, 5}, {Qt::Key_Right, 1}, {Qt::Key_Right, 6},
            {Qt::Key_Right, 3}, {Qt::Key_Right, 8}, {Qt::Key_Down, 9},
            {Qt::Key_Left, 4},  {Qt::Key_Left, 7},  {Qt::Key_Left, 2},
        };
        // Tile 0 goes into slot 0, where the cursor already stands. The moves then run right along
        // the upper row through slots 0, 5, 1, 6, 3 and 8, down to 9, and left along the lower row
        // through 4, 7 and 2.
        Type(*form, Qt::Key_0);
        for (const auto& [key, slot] : moves) {
            Type(*form, key);
            QCOMPARE(QApplication::focusWidget(), SlotFrame(*form, slot));
            // The digit keys have consecutive codes, so slot 5 gives Key_5.
            Type(*form, static_cast<Qt::Key>(Qt::Key_0 + slot));
            QCOMPARE(SlotRecord(*form, slot), QString::number(slot));
        }
        // The same kind of placement is told from both sides: the slot's name gives the tile it
        // holds, and the tile's name gives the slot it lies in.
        QCOMPARE(AccessibleName(*form, QStringLiteral("Picture1(2)")),
                 QStringLiteral("式4の左: 数字 2"));
        QCOMPARE(AccessibleName(*form, QStringLiteral("Picture2(8)")),
                 QStringLiteral("数字 8: 式3の右"));

        Type(*form, Qt::Key_Return);

        QCOMPARE(Find<QLabel>(*form, QStringLiteral("Label6"))->text(), QStringLiteral("1問正解"));
        // A solved board leaves all its slots empty again, ready for the next one.
        for (int s = 0; s < kSlotCount; ++s) {
            QCOMPARE(SlotRecord(*form, s), QString());
        }
    }

    void deleteSendsTheCursorSlotsTileHomeAndADigitDisplacesAnother() {
        GameInTempFolder folder;
        auto form = ActiveForm(folder);
        // Home is noted before the first move, since the tile's position changes as soon as it is
        // placed.
        const QPoint home = Tile(*form, 7)->pos();
        Type(*form, Qt::Key_7);  // a digit shows the cursor too, and places the tile under it
        QCOMPARE(SlotRecord(*form, 0), QStringLiteral("7"));
        // A placed tile has the same position as its slot's frame, which makes this comparison
        // enough to show where it lies.
        QCOMPARE(Tile(*form, 7)->pos(), SlotFrame(*form, 0)->pos());
        Type(*form, Qt::Key_4);
        QCOMPARE(SlotRecord(*form, 0), QStringLiteral("4"));
        // The cursor stayed on slot 0, so tile 4 takes the slot and tile 7 goes back to where it
        // started.
        QCOMPARE(Tile(*form, 7)->pos(), home);
        Type(*form, Qt::Key_Delete);
        QCOMPARE(SlotRecord(*form, 0), QString());
        // Both sides are read out as empty after the delete. The total of 5 fits the solved board,
        // where tiles 0 and 5 lie in slots 0 and 5.
        QCOMPARE(AccessibleName(*form, QStringLiteral("Label4(0)")),
                 QStringLiteral("式1: 空き ＋ 空き ＝ 5"));
    }

    void aMousePressHidesTheCursorAndGameKeysLeaveOthersAlone() {
        GameInTempFolder folder;
        auto form = ActiveForm(folder);
        Type(*form, Qt::Key_Down);
        QVERIFY(Shown(*form, "slotCursor"));
        // A press alone is sent, without a release: the cursor has to vanish on the press.
        SendMouse(form.get(), QEvent::MouseButtonPress, {150, 40}, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(!Shown(*form, "slotCursor"));
        // A right press on the button, which opens nothing, hides it too.
        Type(*form, Qt::Key_Down);
        QVERIFY(Shown(*form, "slotCursor"));
        SendMouse(Control(*form, QStringLiteral("Command1")), QEvent::MouseButtonPress, {3, 3},
                  Qt::RightButton, Qt::RightButton);
        QVERIFY(!Shown(*form, "slotCursor"));
        // Alt with a digit is not a move: the board stays as it was.
        Type(*form, Qt::Key_5, Qt::AltModifier);
        QCOMPARE(SlotRecord(*form, 2), QString());
    }

    void theMenuKeyAndShiftF10OpenThePopup() {
        GameInTempFolder folder;
        auto form = ActiveForm(folder);
        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers(Qt::NoModifier)},
              std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
            // Reset for each key, so that the second one cannot pass on the result of the first.
            bool opened = false;
            WhenPopupOpens([&opened](QMenu* menu) {
                opened = true;
                menu->close();
            });
            Type(*form, key, modifiers);
            QVERIFY(opened);
        }
        // Chosen by keys, an item runs as it does for the pointer.
        ChooseFromPopup(QStringLiteral("mTimeA"));
        // The handler set up above picks the item while the menu is open, so the attack has
        // already begun when this call returns.
        Type(*form, Qt::Key_Menu);
        QVERIFY(form->game().attack.timer1Enabled);
    }

    void aClickChoosesATileAndAClickOnASlotPutsItThere() {
        GameInTempFolder folder;
        auto form = folder.MakeForm();
        Click(Tile(*form, 4));
        QVERIFY(Shown(*form, "selectionMark"));
        QCOMPARE(AccessibleName(*form, QStringLiteral("Picture2(4)")),
                 QStringLiteral("数字 4: 元の位置, 選択中"));
        // The click on the slot moves the chosen tile and also ends the choice, so the mark is
        // gone afterwards.
        Click(SlotFrame(*form, 2));
        QCOMPARE(SlotRecord(*form, 2), QStringLiteral("4"));
        QVERIFY(!Shown(*form, "selectionMark"));

        // A chosen tile put onto a tile in a slot takes its place; that one goes home.
        Click(Tile(*form, 9));
        // Tile 4 lies over slot 2, so a click on it counts as a click on that slot while another
        // tile is chosen.
        Click(Tile(*form, 4));
        QCOMPARE(SlotRecord(*form, 2), QStringLiteral("9"));
        // Tiles at home stand in a row from x = 8 at steps of 24 pixels, so tile 4 belongs at 8 +
        // 96 = 104.
        QCOMPARE(Tile(*form, 4)->pos(), QPoint(8 + 24 * 4, 16));
    }

    void aSecondClickEscapeOrAClickElsewhereLetTheChosenTileGo() {
        GameInTempFolder folder;
        auto form = ActiveForm(folder);
        // The four ways to let go are a second click on the same tile, Escape, a click on the
        // background and a click on a label.
        const std::function<void(QWidget&)> cancels[] = {
            [](QWidget& f) { Click(Tile(f, 3)); },
            [](QWidget& f) { Type(f, Qt::Key_Escape); },
            [](QWidget& f) {
                Click(&f, {150, 40});
            },
            [](QWidget& f) { Click(Control(f, QStringLiteral("Label1"))); },
        };
        for (const auto& cancel : cancels) {
            // The position in the table, 0 to 3, serves as the failure message and tells which way
            // did not work.
            const QByteArray which = QByteArray::number(&cancel - cancels);
            Click(Tile(*form, 3));
            QVERIFY2(Shown(*form, "selectionMark"), which);
            cancel(*form);
            QVERIFY2(!Shown(*form, "selectionMark"), which);
            // A hidden mark alone could still leave the tile chosen inside the game. Clicking an
            // empty slot proves the choice is gone, because nothing is placed there.
            Click(SlotFrame(*form, 1));
            QCOMPARE(SlotRecord(*form, 1), QString());
        }
    }

    void aDragWithATileChosenWorksAsEver() {
        GameInTempFolder folder;
        auto form = folder.MakeForm();
        Click(Tile(*form, 1));
        // Slot 1 has its corner at (104, 48), and the added (9, 9) puts the drop point inside it.
        // The dragged tile 6 is placed, not the chosen tile 1, and the choice ends.
        DragTile(*form, 6, QPoint(104, 48) + QPoint(9, 9));
        QCOMPARE(SlotRecord(*form, 1), QStringLiteral("6"));
        QVERIFY(!Shown(*form, "selectionMark"));
    }

    void aClickOnTheBorderOfAPlacedTileChoosesItWhereItStands() {
        GameInTempFolder folder;
        auto form = folder.MakeForm();
        Click(Tile(*form, 4));
        Click(SlotFrame(*form, 2));
        Click(Tile(*form, 4), {0, 0});  // inside the tile, on its 2-pixel sunken border
        QCOMPARE(SlotRecord(*form, 2), QStringLiteral("4"));
        // Choosing a placed tile must not shift it or send it home.
        QCOMPARE(Tile(*form, 4)->pos(), SlotFrame(*form, 2)->pos());
        QVERIFY(Shown(*form, "selectionMark"));
        // Chosen there, it goes where the next click puts it, as from any other point of it.
        Click(SlotFrame(*form, 5));
        QCOMPARE(SlotRecord(*form, 5), QStringLiteral("4"));
        QCOMPARE(SlotRecord(*form, 2), QString());
    }

    void aFingerHeldOnALockedTileOpensTheMenu() {
        GameInTempFolder folder;
        auto form = ShownForm(folder);
        TimeOut(*form);
        QPointingDevice* finger = QTest::createTouchDevice();
        // The tile's geometry is given relative to its parent, and the touch events take it as a
        // point in the window.
        const QPoint at = Tile(*form, 5)->geometry().center();
        bool opened = false;
        WhenPopupOpens([&opened](QMenu* menu) {
            opened = true;
            menu->close();
        });
        QTest::touchEvent(form->windowHandle(), finger).press(0, at);
        // Holding is measured in real time, so the test waits with the event loop running, for up
        // to 5 seconds, and lifts the finger only afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(opened, 5000);
        QTest::touchEvent(form->windowHandle(), finger).release(0, at);
        // The locked tile must still be at its home place, 8 + 24 * 5 = 128, since the finger
        // opened the menu and did not drag it.
        QCOMPARE(Tile(*form, 5)->pos(), QPoint(8 + 24 * 5, 16));
    }

    void aFingerHeldOnTheClockOpensNoMenuOverTheTimeOutsMessage() {
        GameInTempFolder folder;
        auto form = ShownForm(folder);
        StartAttack(*form);
        // One tick short of the end, 10029 of 10030, so that the time can run out later while the
        // finger is held down.
        for (int tick = 0; tick < 30 + 9999; ++tick) {
            form->Timer1Timer();
        }
        const auto* hold = Find<QTimer>(*form, QStringLiteral("holdTimer"));
        QPointingDevice* finger = QTest::createTouchDevice();
        const QPoint at = Control(*form, QStringLiteral("Label5"))->geometry().center();
        QTest::touchEvent(form->windowHandle(), finger).press(0, at);
        // Confirms that the hold is really being timed; without that the test would pass without
        // checking anything.
        QVERIFY(hold->isActive());

        bool opened = false;
        // The poll is kept in a QPointer because no popup is expected, and it would otherwise go
        // on waiting after this test.
        const QPointer<QTimer> popupPoll = WhenPopupOpens([&opened](QMenu* menu) {
            opened = true;
            menu->close();
        });
        bool answered = false;
        WhenModalOpens([&answered, hold](QWidget* box) {
            // The finger stays down while the message waits, longer than a hold takes.
            QTRY_VERIFY_WITH_TIMEOUT(!hold->isActive(), 5000);
            answered = true;
            static_cast<QDialog*>(box)->done(0);
        });
        // This call returns only after the message has been answered, so the whole wait in the
        // handler above happens inside it.
        form->Timer1Timer();  // the time runs out
        QVERIFY(answered);
        QVERIFY(!opened);
        QTest::touchEvent(form->windowHandle(), finger).release(0, at);
        // The poll's handler refers to the local variable opened, so it has to go before the
        // function ends. If the poll has already deleted itself the pointer is null, and deleting
        // null does nothing.
        delete popupPoll.data();
    }

    void aFingerDragsATileAndHoldingItStillOpensTheMenu() {
        GameInTempFolder folder;
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QPointingDevice* finger = QTest::createTouchDevice();
        QWindow* window = form->windowHandle();

        const QPoint tile = Tile(*form, 2)->geometry().center();
        const QPoint slot = QPoint(8, 48) + QPoint(9, 9);
        // The finger moves on while the game follows it, inside the press.
        QTimer::singleShot(0, form.get(), [&] {
            // Each statement sends its own touch event when the temporary object it makes is
            // destroyed. The halfway point gives the game a movement before the finger reaches the
            // slot.
            QTest::touchEvent(window, finger).move(0, (tile + slot) / 2);
            QTest::touchEvent(window, finger).move(0, slot);
            QTest::touchEvent(window, finger).release(0, slot);
        });
        QTest::touchEvent(window, finger).press(0, tile);
        QTRY_COMPARE_WITH_TIMEOUT(SlotRecord(*form, 0), QStringLiteral("2"), 5000);

        // The three places are a tile at home, the bare background and the clock's label, so the
        // menu must open wherever the finger rests.
        const QPoint holds[] = {Tile(*form, 5)->geometry().center(), QPoint(150, 40),
                                Control(*form, QStringLiteral("Label5"))->geometry().center()};
        for (const QPoint at : holds) {
            bool opened = false;
            WhenPopupOpens([&opened](QMenu* menu) {
                opened = true;
                menu->close();
            });
            QTest::touchEvent(window, finger).press(0, at);
            QTRY_VERIFY_WITH_TIMEOUT(opened, 5000);
            QTest::touchEvent(window, finger).release(0, at);
        }
        // None of the holds may have moved anything: tile 2 stays in slot 0 and tile 5 stays at
        // home.
        QCOMPARE(SlotRecord(*form, 0), QStringLiteral("2"));
        QCOMPARE(Tile(*form, 5)->pos(), QPoint(8 + 24 * 5, 16));
    }
};

}  // namespace corvil::test

QTEST_MAIN(corvil::test::PlayWithoutDragTest)
#include "play_without_drag_test.moc"
