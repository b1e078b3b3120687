// Tests of the window "操作方法": F1 and Ctrl+? open it over the game, it lists every row of the
// key table and every mouse and touch action, a screen reader finds a table, it follows the zoom
// and the screen, Escape closes it; and the README and the manual page list the same keys.
#include <fstream>
#include <iterator>
#include <string>

#include <QAccessible>
#include <QGuiApplication>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>

#include "ui/HelpWindow.h"
#include "ui/WindowZoom.h"
#include "ui/captions.h"
#include "ui/key_table.h"
#include "ui_test_support.h"

namespace corvil::test {

namespace {

struct ShownLine {
    QString names;
    QString does;
};

QList<ShownLine> ShownLines(const QWidget& help) {
    const auto* table = Find<QTableWidget>(help, QStringLiteral("keyTable"));
    QList<ShownLine> lines;
    for (int row = 0; row < table->rowCount(); ++row) {
        lines.push_back({table->item(row, 0)->text(), table->item(row, 1)->text()});
    }
    return lines;
}

// Checks, from the key table itself, that each of its rows stands in the window, on the line of
// what it does, named there; and that the window has no line of its own.
void ExpectEveryRowShown(const QWidget& help) {
    const QList<ShownLine> lines = ShownLines(help);
    QStringList allNames;
    const auto expectShown = [&](std::string_view name, std::string_view does) {
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const ShownLine& shown) {
            return shown.does == QtText(does) &&
                   shown.names.split(QStringLiteral("、")).contains(QtText(name));
        });
        QVERIFY2(line != lines.end(), qPrintable(QtText(name)));
        allNames << QtText(name);
    };
    for (const keys::KeyRow& row : keys::kKeys) {
        expectShown(row.name, row.does);
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    for (const keys::PointerRow& row : keys::kPointerActions) {
        expectShown(row.name, row.does);
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    for (const ShownLine& line : lines) {
        for (const QString& name : line.names.split(QStringLiteral("、"))) {
            QVERIFY2(allNames.contains(name), qPrintable(name));
        }
    }
}

std::string SourceFile(const char* path) {
    std::ifstream file(std::string(CORVIL_SOURCE_DIR) + "/" + path, std::ios::binary);
    if (!file) {
        qFatal("cannot read %s", path);
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The lines between `start` and the next line that begins with `end`.
QStringList Section(const std::string& text, const QString& start, const QString& end) {
    const QStringList all = QString::fromStdString(text).split(QLatin1Char('\n'));
    const qsizetype first = all.indexOf(start);
    if (first < 0) {
        qFatal("no line %s", qPrintable(start));
    }
    QStringList lines;
    for (qsizetype i = first + 1; i < all.size() && !all[i].startsWith(end); ++i) {
        lines << all[i];
    }
    return lines;
}

// The help's lines as lists of names, as the README and the manual page write them.
QList<QStringList> TableNames() {
    QList<QStringList> names;
    for (const keys::HelpLine& line : keys::HelpLines()) {
        QStringList lineNames;
        for (std::string_view name : line.names) {
            lineNames << QtText(name);
        }
        names << lineNames;
    }
    return names;
}

}  // namespace

class HelpWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { WindowZoom::Instance().SetPercent(kNormalZoom); }

    void aKeyOpensTheListOfEveryKeyAndEscapeClosesIt_data() {
        QTest::addColumn<QKeyCombination>("key");
        QTest::newRow("F1") << QKeyCombination(Qt::Key_F1);
        // "?" is a shifted key on the layouts Qt knows of.
        QTest::newRow("Ctrl+?") << QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier,
                                                   Qt::Key_Question);
        QTest::newRow("Ctrl+? unshifted") << QKeyCombination(Qt::ControlModifier, Qt::Key_Question);
    }
    void aKeyOpensTheListOfEveryKeyAndEscapeClosesIt() {
        QFETCH(QKeyCombination, key);
        GameInTempFolder folder;
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        bool closedByEscape = false;
        bool answered = false;
        QString name;
        bool tableFocused = false;
        // Whatever it finds, the window is closed, so that no check left failing holds the loop.
        WhenModalOpens([&](QWidget* modal) {
            name = modal->objectName() + QLatin1Char(' ') + modal->windowTitle();
            auto* table = modal->findChild<QTableWidget*>(QStringLiteral("keyTable"));
            tableFocused = table && QTest::qWaitFor([table] { return table->hasFocus(); }, 10000);
            if (table) {
                ExpectEveryRowShown(*modal);
            }
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : modal,
                            Qt::Key_Escape);
            closedByEscape = !modal->isVisible();
            modal->close();
            answered = true;
        });
        QTest::keyClick(form.get(), key.key(), key.keyboardModifiers());
        QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
        QCOMPARE(name, QStringLiteral("helpWindow 操作方法"));
        QVERIFY(tableFocused);
        QVERIFY(closedByEscape);
        QVERIFY(!QApplication::activeModalWidget());
        // The game plays on: a digit key still reaches the board.
        QTest::keyClick(form.get(), Qt::Key_3);
        QCOMPARE(form->game().board.slotText[0], std::string("3"));
    }

    void theWindowsLinesAreTheTablesInItsOrder() {
        const std::vector<keys::HelpLine> lines = keys::HelpLines();
        GameInTempFolder folder;
        auto form = folder.MakeForm();
        HelpWindow help(*form);
        const QList<ShownLine> shown = ShownLines(help);
        QCOMPARE(shown.size(), qsizetype(lines.size()));
        for (qsizetype i = 0; i < shown.size(); ++i) {
            QCOMPARE(shown[i].names,
                     HelpWindow::NamesText(lines[static_cast<std::size_t>(i)].names));
            QCOMPARE(shown[i].does, QtText(lines[static_cast<std::size_t>(i)].does));
        }
        // Keys that share what they do share a line, each name once.
        const QStringList expected = {"←、→、↑、↓",        "0、1、2、3、4、5、6、7、8、9",
                                      "Delete、Backspace", "Enter",
                                      "Menu、Shift+F10",   "Ctrl++、Ctrl+=",
                                      "F1、Ctrl+?"};
        QStringList names;
        for (const ShownLine& line : shown) {
            names << line.names;
        }
        for (const QString& line : expected) {
            QVERIFY2(names.contains(line), qPrintable(line));
        }
        const auto* table = Find<QTableWidget>(help, QStringLiteral("keyTable"));
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QtText(caption::kHelpKeyColumn));
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QtText(caption::kHelpDoesColumn));
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // A screen reader finds one table, named as the window, with a row for each line.
    void aScreenReaderFindsATable() {
        GameInTempFolder folder;
        auto form = folder.MakeForm();
        HelpWindow help(*form);
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QAccessibleInterface* table =
            QAccessible::queryAccessibleInterface(Find<QTableWidget>(help, "keyTable"));
        QVERIFY(table);
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("操作方法"));
        QVERIFY(table->tableInterface());
        QCOMPARE(table->tableInterface()->rowCount(), int(keys::HelpLines().size()));
        QCOMPARE(table->tableInterface()->columnCount(), 2);
        QCOMPARE(table->tableInterface()->cellAt(0, 1)->text(QAccessible::Name),
                 QtText(keys::kMoveCursor));
    }

    // On the platform's 800 x 800 screen the whole table shows up to 150 %.
    void itOpensAtTheZoomWholeOnTheScreen_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<bool>("whole");  // the table shows without scrolling
        for (const int zoom : kZoomSteps) {
            QTest::addRow("%d %%", zoom) << zoom << (zoom <= 150);
        }
    }
    void itOpensAtTheZoomWholeOnTheScreen() {
        QFETCH(int, zoom);
        QFETCH(bool, whole);
        GameInTempFolder folder;
        auto form = folder.MakeForm();
        WindowZoom::Instance().SetPercent(zoom);
        HelpWindow help(*form);
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        const auto* table = Find<QTableWidget>(help, QStringLiteral("keyTable"));
        QCOMPARE(table->font().pointSizeF(), WindowZoom::Instance().DefaultFont().pointSizeF());
        QCOMPARE(help.font(), WindowZoom::Instance().DefaultFont());
        const QRect area = help.screen()->availableGeometry();
        QVERIFY2(area.contains(help.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(help.frameGeometry().x())
                                .arg(help.frameGeometry().y())
                                .arg(help.frameGeometry().width())
                                .arg(help.frameGeometry().height())));
        // Each text whole: its column as wide as its widest text, unless the screen is too small
        // for the table, which then scrolls.
        const QFontMetrics metrics(table->font());
        for (int row = 0; row < table->rowCount(); ++row) {
            QVERIFY(table->columnWidth(0) >=
                    metrics.horizontalAdvance(table->item(row, 0)->text()));
        }
        if (whole) {
            QVERIFY(!table->verticalScrollBar()->isVisible());
            QVERIFY(!table->horizontalScrollBar()->isVisible());
        } else {
            // As wide as the screen lets it be, the table scrolling the rest.
            QCOMPARE(help.frameGeometry().width(), area.width());
            QVERIFY(table->horizontalScrollBar()->isVisible());
        }
    }

    // The README's and the manual page's lists of keys hold the same lines as the table, in its
    // order: a row added to the table and not to them fails here.
    void theReadmeAndTheManualPageListTheTablesKeys() {
        QList<QStringList> readme;
        for (const QString& line :
             Section(SourceFile("README.md"), QStringLiteral("## Keys"), QStringLiteral("## "))) {
            // "| `Ctrl+Z` | …": the names in backticks, in the first cell.
            if (!line.startsWith(QStringLiteral("| `"))) {
                continue;
            }
            const QString cell = line.section(QLatin1Char('|'), 1, 1).trimmed();
            QStringList names;
            for (const QString& name : cell.split(QStringLiteral(", "))) {
                names << name.trimmed().remove(QLatin1Char('`'));
            }
            readme << names;
        }
        QCOMPARE(readme, TableNames());

        QList<QStringList> manual;
        const QStringList page =
            Section(SourceFile("data/corvil.6"), QStringLiteral(".SS Keys"), QStringLiteral(".S"));
        for (qsizetype i = 0; i + 1 < page.size(); ++i) {
            // ".TP" and then '.B "Ctrl+Z", "Ctrl+Y"' or '.B Ctrl+Z'.
            if (page[i] != QStringLiteral(".TP") ||
                !page[i + 1].startsWith(QStringLiteral(".B "))) {
                continue;
            }
            QString names = page[i + 1].mid(3);
            names.replace(QStringLiteral("\\-"), QStringLiteral("-"));
            QStringList lineNames;
            for (const QString& name : names.split(QStringLiteral(", "))) {
                lineNames << name.trimmed().remove(QLatin1Char('"'));
            }
            manual << lineNames;
        }
        QCOMPARE(manual, TableNames());
    }
};

}  // namespace corvil::test

QTEST_MAIN(corvil::test::HelpWindowTest)
#include "help_window_test.moc"
