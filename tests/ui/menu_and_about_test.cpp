// Tests of the popup menu's tree and states, and of the About box.
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "ui/frmMenu.h"
#include "ui/frm_Version.h"
#include "ui_test_support.h"

namespace corvil::test {

class MenuAndAboutTest : public QObject {
    Q_OBJECT

  private slots:
    void theMenuHoldsItsItemsInOrder() {
        GameInTempFolder folder;
        auto form = folder.MakeForm();
        QMenu* mpop = form->menuForm().mpop();
        QStringList captions;
        for (const QAction* item : mpop->actions()) {
            captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
            QVERIFY(item->isEnabled() && item->isVisible() && !item->isChecked());
            QVERIFY(item->shortcut().isEmpty());
        }
        QCOMPARE(captions, (QStringList{"ﾀｲﾑｱﾀｯｸ開始", "今日のﾀｲﾑｱﾀｯｸ", "ﾀｲﾑｱﾀｯｸ時の最速秒数", "-",
                                        "バージョン情報", "-", "終了"}));
        const QMenu* tac = form->menuForm().findChild<QMenu*>(QStringLiteral("tac"));
        QVERIFY(tac);
        // The best time, then a separator and the records window.
        QCOMPARE(tac->actions().size(), 3);
        QCOMPARE(tac->actions()[0], form->menuForm().Item("t"));
        QVERIFY(tac->actions()[1]->isSeparator());
        QCOMPARE(tac->actions()[2], form->menuForm().Item("mRecords"));
        QCOMPARE(tac->actions()[2]->text(), QStringLiteral("記録…"));
        QVERIFY(tac->actions()[2]->isEnabled());
        QCOMPARE(form->menuForm().isVisible(), false);
    }

    void choosingTheBestTimeOnlyClosesTheMenu() {
        GameInTempFolder folder;
        auto form = folder.MakeForm();
        // A copy of the whole game, so that the checks after the menu closes have the earlier
        // values to compare with.
        const Game before = form->game();
        WhenPopupOpens([](QMenu* menu) {
            auto* tac = menu->findChild<QMenu*>(QStringLiteral("tac"));
            // The steps of a player are imitated: the submenu's entry is highlighted, the submenu
            // opens at the popup's top right corner, its first item becomes active and Return
            // chooses it. That first item is the best time, as the test above checks.
            menu->setActiveAction(tac->menuAction());
            tac->popup(menu->mapToGlobal(QPoint(menu->width(), 0)));
            tac->setActiveAction(tac->actions().front());
            QTest::keyClick(tac, Qt::Key_Return);
        });
        form->menuForm().Popup({10, 10});
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(form->game().attack.timer1Enabled, before.attack.timer1Enabled);
        QCOMPARE(form->game().board.resultText, before.board.resultText);
        QCOMPARE(folder.endCount, 0);
    }

    void theAboutBoxIsFreshAndCentredEachTimeAndOnlyEnterClosesIt() {
        GameInTempFolder folder;
        auto form = folder.MakeForm();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // A QPointer turns null when its widget is destroyed, which lets the end of the test tell
        // a destroyed box from one that was only hidden.
        QList<QPointer<QWidget>> boxes;
        // The second round shows that the box opens again after it has been closed and destroyed.
        for (int time = 0; time < 2; ++time) {
            // Starts as false, so the check after Popup also fails if the box never opened.
            bool stayedOpenOnEscape = false;
            ChooseFromPopup(QStringLiteral("mver"));
            WhenModalOpens([&](QWidget* box) {
                boxes << box;
                QCOMPARE(box->objectName(), QStringLiteral("frm_Version"));
                QCOMPARE(box->windowTitle(), QStringLiteral("バージョン情報"));
                // 3945 x 1155 twips: tall enough for the notice line, which reaches 1155.
                QCOMPARE(box->size(), QSize(263, 77));
                // One pixel of difference is allowed because QRect::center() rounds to whole
                // pixels, and so does placing the box.
                QVERIFY(qAbs(box->frameGeometry().center().x() - screen.center().x()) <= 1);
                QVERIFY(qAbs(box->frameGeometry().center().y() - screen.center().y()) <= 1);
                QCOMPARE(Find<QLabel>(*box, QStringLiteral("Label3"))->text(),
                         QStringLiteral("Corvil"));
                QCOMPARE(Find<QLabel>(*box, QStringLiteral("Label2(1)"))->text(),
                         QStringLiteral("Version 1.0.0"));
                QVERIFY(!Find<QLabel>(*box, QStringLiteral("Image1"))->pixmap().isNull());
                auto* ok = Find<QPushButton>(*box, QStringLiteral("Command1"));
                QVERIFY(ok->isDefault());
                // The box takes the focus once the window system has made it active.
                QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), ok, 5000);
                // Escape has to come before Return: once Return has closed the box, there would be
                // nothing left to show that Escape leaves it open.
                QTest::keyClick(box, Qt::Key_Escape);
                stayedOpenOnEscape = box->isVisible();
                QTest::keyClick(box, Qt::Key_Return);
            });
            form->menuForm().Popup({10, 10});
            QVERIFY(stayedOpenOnEscape);
            QVERIFY(!QApplication::activeModalWidget());
        }
        QCOMPARE(boxes.size(), 2);
        // Both pointers must be null, though the second box closed only just before. A box that
        // was hidden and kept would fail here.
        QVERIFY(boxes[0].isNull() && boxes[1].isNull());  // each was destroyed once closed
        QCOMPARE(folder.endCount, 0);
    }

    void theMenuShowsTheBestTimeAndWhetherAnAttackCanStart() {
        GameInTempFolder folder("[Data]\nXPOS=0\nYPOS=0\nMAX=123\n");
        auto form = folder.MakeForm();
        QCOMPARE(form->menuForm().Item("t")->text(), QStringLiteral("12.3"));
        // Either attack disables both starts until it is won.
        form->mTimeAClick();
        QVERIFY(!form->menuForm().Item("mTimeA")->isEnabled());
        QVERIFY(!form->menuForm().Item("mDailyA")->isEnabled());
        QVERIFY(form->menuForm().Item("mver")->isEnabled());
        QVERIFY(form->menuForm().Item("mend")->isEnabled());
    }
};

}  // namespace corvil::test

// QTEST_MAIN makes the application object that widgets need. The moc file is included in this
// source because the Q_OBJECT class is declared here and not in a header.
QTEST_MAIN(corvil::test::MenuAndAboutTest)
#include "menu_and_about_test.moc"
