// Tests of sharing a puzzle in the window: Ctrl+C puts its code and equations on the clipboard,
// Ctrl+V deals the puzzle of the code there or beeps, and a first puzzle given at start-up shows.
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

#include "ui_test_support.h"

namespace corvil::test {

namespace {

// 6 － 7 ＝ -1, 0 － 1 ＝ -1, 9 ＋ 4 ＝ 13, 3 ＋ 2 ＝ 5, 8 － 5 ＝ 3.
const Puzzle kShared{{6, 0, 9, 3, 8, 7, 1, 4, 2, 5}, {true, true, false, false, true}};
const Puzzle kAllPlus{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}};
const QStringList kSharedOperators{"－", "－", "＋", "＋", "－"};
const QStringList kSharedResults{"-1", "-1", "13", "5", "3"};
// The zero random source's puzzle, read in screen order: equations 0, 1, 3, 2, 4.
const QString kAllPlusCopied = QStringLiteral(
    "Corvil 問題 2222-2222\n□ ＋ □ ＝ 5\n□ ＋ □ ＝ 7\n□ ＋ □ ＝ 11\n□ ＋ □ ＝ 9\n□ ＋ □ ＝ 13\n");

void Type(QWidget& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &form, key, modifiers);
}

std::unique_ptr<Form1> ActiveForm(GameInTempFolder& folder,
                                  const std::optional<Puzzle>& firstPuzzle = std::nullopt) {
    auto form = folder.MakeForm(firstPuzzle);
    form->show();
    QApplication::setActiveWindow(form.get());
    if (!QTest::qWaitForWindowActive(form.get())) {
        qFatal("the window did not become active");
    }
    return form;
}

// The operators and the results the window shows, equation by equation.
QStringList Shown(const QWidget& form, const char* labels) {
    QStringList texts;
    for (int i = 0; i < kEquationCount; ++i) {
        texts << Find<QLabel>(form, QStringLiteral("%1(%2)").arg(QLatin1String(labels)).arg(i))
                     ->text();
    }
    return texts;
}

QClipboard& Clipboard() {
    return *QGuiApplication::clipboard();
}

}  // namespace

class PuzzleCodeKeysTest : public QObject {
    Q_OBJECT

  private slots:
    void ctrlCCopiesTheCodeAndTheEquationsAlsoDuringAnAttack() {
        GameInTempFolder folder;
        auto form = ActiveForm(folder);
        Clipboard().clear();
        Type(*form, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(Clipboard().text(), kAllPlusCopied);

        StartAttack(*form);
        Ticks(*form, 40);
        Clipboard().clear();
        Type(*form, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(Clipboard().text(), kAllPlusCopied);
        QCOMPARE(folder.beepCount, 0);
    }

    void ctrlVDealsThePuzzleOfTheCodeOnTheClipboard() {
        GameInTempFolder folder;
        auto form = ActiveForm(folder);
        const QPoint home = Control(*form, QStringLiteral("Picture2(3)"))->pos();
        Type(*form, Qt::Key_3);  // a tile in a slot, which the new puzzle sends home
        QVERIFY(Control(*form, QStringLiteral("Picture2(3)"))->pos() != home);
        Clipboard().setText(QStringLiteral("これを解いて: 5F7T-6CBN"));

        Type(*form, Qt::Key_V, Qt::ControlModifier);

        QCOMPARE(Shown(*form, "Label2"), kSharedOperators);
        QCOMPARE(Shown(*form, "Label4"), kSharedResults);
        QVERIFY(form->game().board.puzzle == kShared);
        QCOMPARE(form->game().board.slotText[0], std::string());
        QCOMPARE(Control(*form, QStringLiteral("Picture2(3)"))->pos(), home);
        QCOMPARE(folder.beepCount, 0);
        // What Ctrl+C copies of it names it again.
        Type(*form, Qt::Key_C, Qt::ControlModifier);
        QVERIFY2(Clipboard().text().startsWith(QStringLiteral("Corvil 問題 5F7T-6CBN\n")),
                 qPrintable(Clipboard().text()));
    }

    void aBadCodeBeepsOnceAndLeavesTheBoard_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::newRow("nothing") << QString();
        QTest::newRow("a text without a code") << QStringLiteral("おはよう");
        QTest::newRow("one character changed") << QStringLiteral("5F7T-6CBP");
        QTest::newRow("two neighbours swapped") << QStringLiteral("5F7T-6CNB");
        QTest::newRow("a look-alike") << QStringLiteral("2222-222Z");
    }

    void aBadCodeBeepsOnceAndLeavesTheBoard() {
        QFETCH(QString, clipboard);
        GameInTempFolder folder;
        auto form = ActiveForm(folder);
        Type(*form, Qt::Key_3);
        Clipboard().setText(clipboard);

        Type(*form, Qt::Key_V, Qt::ControlModifier);

        QCOMPARE(folder.beepCount, 1);
        QVERIFY(form->game().board.puzzle == kAllPlus);
        QCOMPARE(form->game().board.slotText[0], std::string("3"));
        QCOMPARE(Shown(*form, "Label4"), QStringList({"5", "7", "9", "11", "13"}));
    }

    void ctrlVBeepsDuringTheCountdownOnTheClockAndOnLockedTiles() {
        GameInTempFolder folder;
        auto form = ActiveForm(folder);
        Clipboard().setText(QStringLiteral("5F7T-6CBN"));
        StartAttack(*form);
        Type(*form, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(folder.beepCount, 1);
        Ticks(*form, 40);
        Type(*form, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(folder.beepCount, 2);
        QCOMPARE(Shown(*form, "Label4"), QStringList({"5", "7", "9", "11", "13"}));

        // Three boards on the clock win the attack; its message is answered.
        for (int answer = 0; answer < 3; ++answer) {
            if (answer == 2) {
                WhenModalOpens([](QWidget* box) { static_cast<QDialog*>(box)->done(0); });
            }
            SolveAndCheck(*form);
        }
        QCOMPARE(form->game().attack.st, std::string("timeover"));
        Type(*form, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(folder.beepCount, 3);
        QVERIFY(form->game().board.puzzle == kAllPlus);
    }

    void theFirstPuzzleGivenAtStartUpIsShown() {
        GameInTempFolder folder;
        auto form = ActiveForm(folder, kShared);
        QCOMPARE(Shown(*form, "Label2"), kSharedOperators);
        QCOMPARE(Shown(*form, "Label4"), kSharedResults);
    }
};

}  // namespace corvil::test

QTEST_MAIN(corvil::test::PuzzleCodeKeysTest)
#include "puzzle_code_keys_test.moc"
