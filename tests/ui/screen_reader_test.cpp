// Tests of what the window gives a screen reader: announcements as notifications, one at a time,
// after each operation; the window's role, the slots' equations and the locked tiles; the menu
// opened by a key and its items' names; the About box's description.
#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "ui/Announcer.h"
#include "ui/frmMenu.h"
#include "ui_test_support.h"

namespace corvil::test {

namespace {

void Type(QWidget& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &form, key, modifiers);
}

// The window must be active before any key is typed, since only then does it have a focus widget,
// and words wait while another window of the program is active. qFatal stands in for QVERIFY,
// which returns no value and so cannot be used here.
std::unique_ptr<Form1> ActiveForm(GameInTempFolder& folder) {
    auto form = folder.MakeForm();
    form->show();
    QApplication::setActiveWindow(form.get());
    if (!QTest::qWaitForWindowActive(form.get())) {
        qFatal("the window did not become active");
    }
    return form;
}

QAccessibleInterface* Accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// What the window has announced last, once the event loop has run: the name of its one
// notification, which must be there.
QString Announced(QWidget& form) {
    // An announcement is only pending until the event loop runs, so reading without this would
    // give the one before.
    QCoreApplication::processEvents();
    const QList<AnnouncementWidget*> notifications = form.findChildren<AnnouncementWidget*>();
    if (notifications.size() != 1) {
        qWarning("%d notifications on the window", static_cast<int>(notifications.size()));
        return {};
    }
    QAccessibleInterface* notification = Accessible(notifications.front());
    // The text returned for a wrong role matches no expected announcement, so the caller's
    // comparison fails and shows why.
    if (notification->role() != QAccessible::Notification) {
        return QStringLiteral("(not a notification)");
    }
    return notification->text(QAccessible::Name);
}

// The keys that fill the zero random source's board, tile s in slot s, from the cursor on slot 0.
void SolveByKeys(QWidget& form) {
    // The order follows the layout: slots 0 5, 1 6, 3 8 in the upper row and 2 7, 4 9 in the
    // lower. Five steps right end on 8, Down leads to 9, and the way back left passes 4, 7 and 2.
    const std::pair<Qt::Key, int> moves[] = {
        {Qt::Key_Right, 5}, {Qt::Key_Right, 1}, {Qt::Key_Right, 6},
        {Qt::Key_Right, 3}, {Qt::Key_Right, 8}, {Qt::Key_Down, 9},
        {Qt::Key_Left, 4},  {Qt::Key_Left, 7},  {Qt::Key_Left, 2},
    };
    Type(form, Qt::Key_0);
    for (const auto& [key, slot] : moves) {
        Type(form, key);
        // Qt's digit keys are consecutive, so slot 5 gives Key_5, the key of tile 5.
        Type(form, static_cast<Qt::Key>(Qt::Key_0 + slot));
    }
    Type(form, Qt::Key_Up);  // back from slot 2 to slot 0, for the next board
}

// The zero random source deals this board each time, so it is also the next puzzle after a right
// answer. The solution of SolveByKeys fits it: 0+5=5, 1+6=7, 3+8=11, 2+7=9 and 4+9=13.
constexpr const char* kPuzzle =
    "式1 足して 5、式2 足して 7、式3 足して 11、式4 足して 9、式5 足して 13";

}  // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT

  private slots:
    void theAnnouncerSaysTheNewestTextWithOneNotification() {
        QWidget window;
        Announcer announcer(&window);
        announcer.Announce(QStringLiteral("3"));
        // Said before the loop has run, this replaces the 3, which is never heard.
        announcer.Announce(QStringLiteral("2"));
        QCOMPARE(announcer.pending(), QStringLiteral("2"));
        QCOMPARE(Announced(window), QStringLiteral("2"));
        QCOMPARE(announcer.pending(), QString());
        announcer.Announce({});  // nothing to say: the last notification stays
        QCOMPARE(Announced(window), QStringLiteral("2"));
        announcer.Announce(QStringLiteral("1"));
        QCOMPARE(Announced(window), QStringLiteral("1"));
        const AnnouncementWidget* notification = window.findChild<AnnouncementWidget*>();
        // The notification exists for the screen reader alone: it must cover nothing and never
        // take the focus from the board.
        QCOMPARE(notification->size(), QSize(0, 0));
        QCOMPARE(notification->focusPolicy(), Qt::NoFocus);
    }

    void wordsWaitWhileAnotherWindowOfTheProgramIsActive() {
        QWidget window;
        QWidget box;
        Announcer announcer(&window);
        window.show();
        box.show();
        QApplication::setActiveWindow(&box);
        QTRY_VERIFY(box.isActiveWindow());
        announcer.Announce(QStringLiteral("正解！"));
        // The loop runs here, so it is the other active window that holds the words back, not a
        // lack of events.
        QCoreApplication::processEvents();
        QCOMPARE(announcer.shown(), QString());
        QCOMPARE(announcer.pending(), QStringLiteral("正解！"));
        QApplication::setActiveWindow(&window);
        // No second Announce is needed: the window's activation alone brings out the waiting
        // words.
        QTRY_COMPARE(announcer.shown(), QStringLiteral("正解！"));
    }

    void everyOperationIsAnnouncedAsItChangesTheBoard() {
        GameInTempFolder folder;
        auto form = ActiveForm(folder);
        QCOMPARE(Accessible(form.get())->role(), QAccessible::Window);
        // The first arrow key only brings out the cursor, on slot 0. That is why the Left below is
        // already at the edge and the 3 lands on the left of equation 1.
        Type(*form, Qt::Key_Right);
        QCOMPARE(Accessible(Control(*form, QStringLiteral("Picture1(0)")))
                     ->text(QAccessible::Description),
                 QStringLiteral("式1: 空き ＋ 空き ＝ 5"));
        // The steps build on each other: 3 is placed and read back, 5 drives it out, Delete sends
        // 5 home, and the remaining keys report on an empty board.
        const struct {
            Qt::Key key;
            const char* said;
        } steps[] = {
            {Qt::Key_Left, "端です"},
            {Qt::Key_3, "式1の左に 3"},
            {Qt::Key_E, "式1: 数字 3 ＋ 空き ＝ 5"},
            {Qt::Key_5, "5 を式1の左へ、3 を元の位置へ"},
            {Qt::Key_Delete, "5 を元の位置へ"},
            {Qt::Key_Return, "まだ成立していません"},
            {Qt::Key_T, "0問正解"},
            {Qt::Key_A,
             "式1: 空き ＋ 空き ＝ 5、式2: 空き ＋ 空き ＝ 7、式3: 空き ＋ 空き ＝ 11、"
             "式4: 空き ＋ 空き ＝ 9、式5: 空き ＋ 空き ＝ 13"},
        };
        for (const auto& step : steps) {
            Type(*form, step.key);
            // No two steps say the same, so a key that announced nothing would leave the previous
            // text standing and fail here.
            QCOMPARE(Announced(*form), QString::fromUtf8(step.said));
        }
        QCOMPARE(Accessible(Control(*form, QStringLiteral("Picture1(0)")))
                     ->text(QAccessible::Description),
                 QStringLiteral("式1: 空き ＋ 空き ＝ 5"));
        // This relies on the steps above having left the board empty and the cursor on slot 0.
        SolveByKeys(*form);
        Type(*form, Qt::Key_Return);
        QCOMPARE(Announced(*form), QStringLiteral("正解！ 1問正解、次の問題: ") + kPuzzle);
    }

    void aTimeAttackIsAnnouncedToItsLockedTiles() {
        GameInTempFolder folder;
        auto form = ActiveForm(folder);
        Type(*form, Qt::Key_Right);
        form->mTimeAClick();
        QCOMPARE(Announced(*form), QStringLiteral("3"));
        QStringList countdown;
        for (int tick = 0; tick < 30; ++tick) {
            form->Timer1Timer();
            const QString said = Announced(*form);
            // Only changes are collected, so ticks that repeat a number add nothing, and any
            // further announcement after the start would show up as an extra entry.
            if (countdown.isEmpty() || countdown.back() != said) {
                countdown << said;
            }
        }
        QCOMPARE(countdown, (QStringList{"3", "2", "1", QStringLiteral("開始、問題: ") + kPuzzle}));
        for (int answer = 1; answer <= 2; ++answer) {
            SolveByKeys(*form);
            Type(*form, Qt::Key_Return);
            QCOMPARE(
                Announced(*form),
                QStringLiteral("正解！ %1/3問正解、0.0秒、次の問題: %2").arg(answer).arg(kPuzzle));
        }
        SolveByKeys(*form);
        // This must be arranged before the key, because Return opens the record's message, which
        // has to be closed for the test to go on.
        WhenModalOpens([](QWidget* box) { box->close(); });
        Type(*form, Qt::Key_Return);
        // The end is said once the window is active again after the record's message.
        QApplication::setActiveWindow(form.get());
        const QString locked = QStringLiteral(
            "タイルはロックされています。メニューから次のタイムアタックを始めると解除されます");
        QTRY_COMPARE(Announced(*form),
                     QStringLiteral("正解！ 0.0秒、タイムアタック終了、") + locked);
        Type(*form, Qt::Key_4);
        QCOMPARE(Announced(*form), locked);
        // The last answer had put tile 4 in slot 4, so this name also shows that the tiles went
        // home at the end.
        QCOMPARE(Accessible(Control(*form, QStringLiteral("Picture2(4)")))->text(QAccessible::Name),
                 QStringLiteral("数字 4: 元の位置、ロック中"));
    }

    void theHintUndoAndRedoAreAnnouncedAndTheAttackRefusesTheHintWithABeep() {
        GameInTempFolder folder;
        auto form = ActiveForm(folder);
        constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char* said;
        } steps[] = {
            {Qt::Key_H, Qt::NoModifier, "ヒント: 式1の左に 0"},
            {Qt::Key_H, Qt::NoModifier, "ヒント: 式1の右に 5"},
            {Qt::Key_Z, kCtrl, "元に戻す: 5 を元の位置へ"},
            {Qt::Key_Z, kCtrl | Qt::ShiftModifier, "やり直し: 式1の右に 5"},
            {Qt::Key_Z, kCtrl, "元に戻す: 5 を元の位置へ"},
            {Qt::Key_Y, kCtrl, "やり直し: 式1の右に 5"},
            {Qt::Key_Y, kCtrl, "やり直す操作はありません"},
        };
        for (const auto& step : steps) {
            Type(*form, step.key, step.modifiers);
            QCOMPARE(Announced(*form), QString::fromUtf8(step.said));
        }
        QCOMPARE(folder.beepCount, 0);
        form->mTimeAClick();
        Type(*form, Qt::Key_H);
        QCOMPARE(Announced(*form), QStringLiteral("タイムアタック中はヒントを使えません"));
        QCOMPARE(folder.beepCount, 1);
        QCOMPARE(form->game().board.slotText[9], std::string());
        // Undo goes on once the attack's clock runs, on the puzzle it dealt.
        Ticks(*form, 30);
        Type(*form, Qt::Key_H);
        QCOMPARE(folder.beepCount, 2);
        Type(*form, Qt::Key_5);
        Type(*form, Qt::Key_Z, kCtrl);
        QCOMPARE(Announced(*form), QStringLiteral("元に戻す: 5 を元の位置へ"));
        QCOMPARE(folder.beepCount, 2);
    }

    void aMenuOpenedByAKeyStartsOnItsFirstItemAndItsItemsAreNamed() {
        GameInTempFolder folder("[Data]\nXPOS=0\nYPOS=0\nMAX=412\n");
        auto form = ActiveForm(folder);
        QMenu* mpop = form->menuForm().mpop();
        QCOMPARE(Accessible(mpop)->text(QAccessible::Name), QStringLiteral("メニュー"));
        auto* tac = form->menuForm().findChild<QMenu*>(QStringLiteral("tac"));
        QCOMPARE(Accessible(tac)->text(QAccessible::Name), QStringLiteral("ﾀｲﾑｱﾀｯｸ時の最速秒数"));
        QAccessibleInterface* submenuItem = Accessible(tac->menuAction());
        QCOMPARE(submenuItem->role(), QAccessible::MenuItem);
        QCOMPARE(submenuItem->text(QAccessible::Name), QStringLiteral("ﾀｲﾑｱﾀｯｸ時の最速秒数"));
        QCOMPARE(submenuItem->text(QAccessible::Description),
                 QStringLiteral("サブメニュー、右矢印で開きます"));
        QCOMPARE(submenuItem->childCount(), 1);
        QAction* t = form->menuForm().Item("t");
        // MAX counts tenths of a second: 412 is shown as 41.2, and the accessible name adds the
        // label and the unit.
        QCOMPARE(t->text(), QStringLiteral("41.2"));
        QCOMPARE(Accessible(t)->text(QAccessible::Name), QStringLiteral("最速: 41.2秒"));

        QAction* activeByKey = nullptr;
        WhenPopupOpens([&activeByKey](QMenu* menu) {
            // The menu may already be showing before its first item becomes active, hence the
            // wait.
            QTRY_VERIFY(menu->activeAction());
            activeByKey = menu->activeAction();
            menu->close();
        });
        Type(*form, Qt::Key_Menu);
        QCOMPARE(activeByKey, form->menuForm().Item("mTimeA"));

        // It starts as a real item, so the null expected below proves that the handler ran and
        // found no active item.
        QAction* activeByPointer = t;
        WhenPopupOpens([&activeByPointer](QMenu* menu) {
            activeByPointer = menu->activeAction();
            menu->close();
        });
        form->menuForm().Popup({10, 10});
        QCOMPARE(activeByPointer, nullptr);
    }

    void theAboutBoxCarriesItsNameAndVersionForAScreenReader() {
        GameInTempFolder folder;
        auto form = folder.MakeForm();
        QString description;
        // Both handlers are set before Popup: the first picks the menu item, the second meets the
        // box which that item opens.
        ChooseFromPopup(QStringLiteral("mver"));
        WhenModalOpens([&description](QWidget* box) {
            // The description is copied out while the box is still open.
            description = Accessible(box)->text(QAccessible::Description);
            box->close();
        });
        form->menuForm().Popup({10, 10});
        QCOMPARE(description, QStringLiteral("Corvil Version 1.0.0"));
    }
};

}  // namespace corvil::test

// QTEST_MAIN creates the application object before any widget is made. The moc file is included
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(corvil::test::ScreenReaderTest)
#include "screen_reader_test.moc"
