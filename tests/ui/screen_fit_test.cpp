// Tests of the windows on a screen of a given size: at every zoom step every window, menu and
// dialog of the game stays inside the screen's available area and is drawn at the zoom, with the
// chart's key, the question's lines and the submenu's arrow whole; a window a step pushed aside
// comes back unless the player moved it; the records window opens beside the game and takes the
// zoom keys; Qt's own texts, the file dialog's list among them, are in Japanese.
#include <QAbstractButton>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QWheelEvent>

#include "core/zoom.h"
#include "records/records_database.h"
#include "ui/AttackChart.h"
#include "ui/GameMessageBox.h"
#include "ui/RecordsWindow.h"
#include "ui/WindowZoom.h"
#include "ui/frmMenu.h"
#include "ui/frm_Version.h"
#include "ui/screen_fit.h"
#include "ui_test_support.h"

namespace corvil::test {

namespace {

QRect Area() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

bool Inside(const QWidget& window) {
    return Area().contains(window.frameGeometry());
}

QString Where(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    return QStringLiteral("%1 at %2 %%: %3x%4 at %5,%6 on %7x%8")
        .arg(window.objectName())
        .arg(WindowZoom::Instance().percent())
        .arg(frame.width())
        .arg(frame.height())
        .arg(frame.x())
        .arg(frame.y())
        .arg(Area().width())
        .arg(Area().height());
}

// The largest step at which the main window, 4425 x 1860 twips at 96 dpi with `frame` around
// it, fits the area.
int LargestFittingStep(QMargins frame) {
    int largest = kNormalZoom;
    for (const int zoom : kZoomSteps) {
        const QSize outer =
            QSize(TwipScale::ForScreen(QGuiApplication::primaryScreen(), zoom).ToPixelsX(4425),
                  TwipScale::ForScreen(QGuiApplication::primaryScreen(), zoom).ToPixelsY(1860))
                .grownBy(frame);
        if (FitsInside(outer, Area())) {
            largest = zoom;
        }
    }
    return largest;
}

// Lets the windows lay themselves out after a change, as the event loop does.
void Settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void ZoomKey(QWidget& window, Qt::Key key) {
    QTest::keyClick(&window, key, Qt::ControlModifier);
    Settle();
}

// Under a window manager, until it has framed `window`, which Qt's offscreen platform never does:
// a window placed beside it takes its frame to be this one's.
bool FramedWhereFramesAre(const QWidget& window) {
    return QGuiApplication::platformName() != QLatin1String("xcb") ||
           !FrameMargins(window).isNull();
}

// The height of the dark pixels (text, lines, arrows) inside `area` of `image`.
int InkHeight(const QImage& image, const QRect& area) {
    int top = area.bottom() + 1;
    int bottom = area.top() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.valid(x, y) && qGray(image.pixel(x, y)) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return std::max(0, bottom - top + 1);
}

std::string PlacedAt(int xTwips, int yTwips, int zoom = kNormalZoom) {
    return "[Data]\nXPOS=" + std::to_string(xTwips) + "\nYPOS=" + std::to_string(yTwips) +
           "\nZOOM=" + std::to_string(zoom) + "\n";
}

// The window, shown, at the right of the screen's area, a pixel from its right edge at 100 %.
std::unique_ptr<Form1> FormAtTheRightEdge(GameInTempFolder& folder) {
    auto form = folder.MakeForm();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) {
        qFatal("the window was not shown");
    }
    const QPoint corner(Area().right() - form->frameGeometry().width(), Area().top() + 40);
    form->move(form->pos() + corner - form->frameGeometry().topLeft());
    return form;
}

}  // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        InstallQtTranslations();
        // The file dialog opens in the home folder and keeps its state under the configuration
        // folder: both the test's own, with a file to list.
        QVERIFY(home_.isValid());
        qputenv("HOME", home_.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral(".config")).toLocal8Bit());
        QFile listed(home_.filePath(QStringLiteral("これまでの記録.csv")));
        QVERIFY(listed.open(QIODevice::WriteOnly));
        listed.write("0123456789abc");
        listed.close();
        QVERIFY(QDir(home_.path()).mkdir(QStringLiteral("記録")));
    }
    void cleanup() { WindowZoom::Instance().SetPercent(kNormalZoom); }

    // A zoom kept from a larger screen: the game opens at the largest step this one holds, and
    // the settings file keeps the stored step until the game ends at the one it showed.
    void aStoredZoomOpensAtTheLargestStepTheScreenHolds_data() { AddZoomStepRows("stored"); }
    void aStoredZoomOpensAtTheLargestStepTheScreenHolds() {
        QFETCH(int, stored);
        GameInTempFolder folder(PlacedAt(0, 0, stored));
        auto form = folder.MakeForm();
        // Before the window is framed, its frame is not known.
        const int opened = std::min(stored, LargestFittingStep({}));
        QCOMPARE(WindowZoom::Instance().percent(), opened);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        Settle();
        QVERIFY2(Inside(*form), qPrintable(Where(*form)));
        QCOMPARE(folder.Read("ZOOM"), std::to_string(stored));
        // Ctrl++ takes no step beyond it.
        ZoomKey(*form, Qt::Key_Plus);
        QCOMPARE(
            WindowZoom::Instance().percent(),
            std::min(ZoomedTo(opened, ZoomChange::In), LargestFittingStep(FrameMargins(*form))));
        ZoomKey(*form, Qt::Key_Minus);
        form->close();
        QCOMPARE(folder.Read("ZOOM"), std::to_string(WindowZoom::Instance().percent()));
    }

    void aFrameIsKeptInsideTheAreaByTheLeastMove() {
        const QRect area(0, 20, 1000, 700);
        const struct {
            const char* what;
            QRect frame;
            QPoint expected;
        } cases[] = {
            {"inside", {100, 100, 300, 200}, {100, 100}},
            {"touching every edge", {0, 20, 1000, 700}, {0, 20}},
            {"out on the right", {900, 100, 300, 200}, {700, 100}},
            {"out on the left", {-50, 100, 300, 200}, {0, 100}},
            {"out at the bottom right", {900, 650, 300, 200}, {700, 520}},
            {"above the panel", {100, 0, 300, 200}, {100, 20}},
            {"wider than the area", {300, 100, 1200, 200}, {0, 100}},
            {"taller than the area", {100, 300, 300, 800}, {100, 20}},
        };
        for (const auto& c : cases) {
            QVERIFY2(KeptInside(c.frame, area) == c.expected, c.what);
        }
    }

    void aWindowGoesBesideItsNeighbourWhereThereIsRoom() {
        const QRect area(0, 0, 1280, 1000);
        const struct {
            const char* what;
            QRect neighbour;
            QSize outer;
            QPoint expected;
        } cases[] = {
            {"on the right", {100, 100, 300, 130}, {500, 400}, {400, 100}},
            {"on the left", {700, 100, 300, 130}, {500, 400}, {200, 100}},
            {"on the right, raised to fit", {100, 800, 300, 130}, {500, 400}, {400, 600}},
            {"below", {400, 100, 500, 130}, {600, 400}, {400, 230}},
            {"above", {400, 800, 500, 130}, {600, 400}, {400, 400}},
            {"below, moved left to fit", {900, 100, 300, 130}, {1000, 400}, {280, 230}},
            {"over it, no side has room", {100, 300, 1100, 400}, {1200, 600}, {49, 199}},
            {"over it, larger than the area", {100, 300, 300, 130}, {1400, 1100}, {0, 0}},
        };
        for (const auto& c : cases) {
            const QPoint corner = BesideOrOver(c.neighbour, c.outer, area);
            QVERIFY2(corner == c.expected, qPrintable(QStringLiteral("%1: %2,%3")
                                                          .arg(QLatin1String(c.what))
                                                          .arg(corner.x())
                                                          .arg(corner.y())));
        }
    }

    // From the screen's right edge up to the largest step and back: the window moves the least
    // that keeps it whole, and the steps stop where the screen cannot hold a larger window.
    void theMainWindowStaysWholeOnTheScreenAtEveryStep() {
        GameInTempFolder folder;
        auto form = FormAtTheRightEdge(folder);
        const QPoint playersCorner = form->frameGeometry().topLeft();
        const QMargins frame = FrameMargins(*form);
        const int largest = LargestFittingStep(frame);
        int previous = kNormalZoom;
        for (std::size_t step = 1; step <= kZoomSteps.size(); ++step) {
            const QPoint before = form->frameGeometry().topLeft();
            ZoomKey(*form, Qt::Key_Plus);
            const int zoom = WindowZoom::Instance().percent();
            QCOMPARE(zoom, std::min(kZoomSteps[std::min(step, kZoomSteps.size() - 1)], largest));
            QVERIFY2(Inside(*form), qPrintable(Where(*form)));
            if (zoom != previous) {
                // Pushed left only as far as the right edge needs.
                QCOMPARE(form->frameGeometry().right(), Area().right());
                QCOMPARE(form->frameGeometry().top(), before.y());
            } else {
                QCOMPARE(form->frameGeometry().topLeft(), before);
            }
            previous = zoom;
        }
        QCOMPARE(WindowZoom::Instance().percent(), largest);
        // Smaller again, it comes back toward where the player had it, as far as it fits there.
        while (WindowZoom::Instance().percent() != kNormalZoom) {
            ZoomKey(*form, Qt::Key_Minus);
            QVERIFY2(Inside(*form), qPrintable(Where(*form)));
            QCOMPARE(form->frameGeometry().topLeft(),
                     KeptInside(QRect(playersCorner, form->frameGeometry().size()), Area()));
        }
        QCOMPARE(form->frameGeometry().topLeft(), playersCorner);
        form->close();
    }

    // Pushed aside by the largest step, the main window comes back to the player's place at
    // 100 %, unless the player moved it meanwhile: then it stays where the player put it. The
    // records window, beside it, comes back beside it; moved by the player, it stays there too.
    void aWindowPushedByAZoomComesBackUnlessThePlayerMovedIt_data() {
        QTest::addColumn<bool>("gameMoved");
        QTest::addColumn<bool>("recordsMoved");
        QTest::newRow("neither moved") << false << false;
        QTest::newRow("the game moved") << true << false;
        QTest::newRow("the records window moved") << false << true;
    }
    void aWindowPushedByAZoomComesBackUnlessThePlayerMovedIt() {
        QFETCH(bool, gameMoved);
        QFETCH(bool, recordsMoved);
        GameInTempFolder folder;
        auto form = FormAtTheRightEdge(folder);
        const QPoint gameCorner = form->frameGeometry().topLeft();
        form->ShowRecords();
        RecordsWindow* records = form->recordsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(records));
        Settle();
        const QPoint recordsCorner = records->frameGeometry().topLeft();
        QVERIFY2(!records->frameGeometry().intersects(form->frameGeometry()),
                 qPrintable(Where(*records)));
        QWidget* table = Find<QWidget>(*records, QStringLiteral("attackTable"));
        const int largest = LargestFittingStep(FrameMargins(*form));
        while (WindowZoom::Instance().percent() != largest) {
            ZoomKey(*table, Qt::Key_Plus);
        }
        QTRY_VERIFY2(Inside(*records), qPrintable(Where(*records)));
        QVERIFY2(form->frameGeometry().topLeft() != gameCorner, "the largest step moved nothing");
        // The player's own moves, each to a place where the window fits at every step.
        const QPoint gameMovedTo = Area().topLeft() + QPoint(0, 10);
        if (gameMoved) {
            form->move(form->pos() + gameMovedTo - form->frameGeometry().topLeft());
        }
        const QPoint recordsMovedTo = Area().topLeft() + QPoint(5, 5);
        if (recordsMoved) {
            records->move(records->pos() + recordsMovedTo - records->frameGeometry().topLeft());
        }
        while (WindowZoom::Instance().percent() != kNormalZoom) {
            ZoomKey(*table, Qt::Key_Minus);
            QTRY_VERIFY2(Inside(*records), qPrintable(Where(*records)));
            QVERIFY2(Inside(*form), qPrintable(Where(*form)));
        }
        const QPoint gameWanted = gameMoved ? gameMovedTo : gameCorner;
        QCOMPARE(form->frameGeometry().topLeft(), gameWanted);
        if (recordsMoved) {
            QTRY_COMPARE(records->frameGeometry().topLeft(), recordsMovedTo);
        } else {
            // Beside the game where it stands now, as it would open there.
            QTRY_COMPARE(
                records->frameGeometry().topLeft(),
                BesideOrOver(form->frameGeometry(), records->frameGeometry().size(), Area()));
            QVERIFY2(!records->frameGeometry().intersects(form->frameGeometry()),
                     qPrintable(Where(*records)));
            if (!gameMoved) {
                QCOMPARE(records->frameGeometry().topLeft(), recordsCorner);
            }
        }
        form->close();
    }

    void theRecordsWindowOpensInsideTheScreenBesideTheGame_data() { AddZoomStepRows(); }
    void theRecordsWindowOpensInsideTheScreenBesideTheGame() {
        QFETCH(int, zoom);
        // The game at the area's top-left corner, so that the right of it is the widest room.
        GameInTempFolder folder(PlacedAt(Area().left() * 15, Area().top() * 15, zoom));
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        if (zoom > LargestFittingStep(FrameMargins(*form))) {
            QSKIP("the screen holds no game window this large: the zoom keys stop before it");
        }
        form->ShowRecords();
        RecordsWindow* records = form->recordsWindow();
        QVERIFY(records);
        QVERIFY(QTest::qWaitForWindowExposed(records));
        Settle();
        QVERIFY2(Inside(*records), qPrintable(Where(*records)));
        QCOMPARE(records->font().pointSizeF(), 9.0 * zoom / 100);
        const QRect game = form->frameGeometry();
        const QSize outer = records->frameGeometry().size();
        const bool roomOnTheRight = game.right() + outer.width() <= Area().right();
        const bool roomBelow = game.bottom() + outer.height() <= Area().bottom();
        if (roomOnTheRight || roomBelow) {
            QVERIFY2(!records->frameGeometry().intersects(game), qPrintable(Where(*records)));
        }
        if (roomOnTheRight) {
            QCOMPARE(records->frameGeometry().left(), game.right() + 1);
        }
        // As large as its texts want, as far as the area holds it.
        QCOMPARE(records->size(), records->sizeHint()
                                      .boundedTo(Area().size().shrunkBy(FrameMargins(*records)))
                                      .expandedTo(records->minimumSizeHint()));
        form->close();
    }

    // The chart's key whole at every step that the screen holds the game at: each entry's text as
    // wide as it is written, inside the chart, with room for the plot below it.
    void theChartsKeyIsWholeAtEveryStep_data() { AddZoomStepRows(); }
    void theChartsKeyIsWholeAtEveryStep() {
        QFETCH(int, zoom);
        GameInTempFolder folder(PlacedAt(Area().left() * 15, Area().top() * 15, zoom));
        {
            records::RecordsDatabase database = records::RecordsDatabase::Open(
                folder.executable().parent_path() / "corvil.records.sqlite");
            for (int attack = 0; attack < 12; ++attack) {
                QVERIFY(database.Add({0,
                                      "2026-12-01T10:00:00Z",
                                      records::AttackOutcome::Won,
                                      400 + attack * 37,
                                      {100, 250, 400 + attack * 37}}));
            }
        }
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTRY_VERIFY(FramedWhereFramesAre(*form));
        if (zoom > LargestFittingStep(FrameMargins(*form))) {
            QSKIP("the screen holds no game window this large: the zoom keys stop before it");
        }
        form->ShowRecords();
        RecordsWindow* records = form->recordsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(records));
        Settle();
        QTRY_VERIFY2(Inside(*records), qPrintable(Where(*records)));
        // At the size it takes once the window manager has framed it.
        QTRY_COMPARE(records->size(), records->SizeWithin(Area(), FrameMargins(*records)));
        const auto* chart = Find<AttackChart>(*records, QStringLiteral("chart"));
        const QFontMetrics metrics(chart->font());
        const std::vector<AttackChart::KeyEntry> key = chart->KeyLayout();
        QCOMPARE(key.size(), std::size_t{4});
        QCOMPARE(key.back().text, QStringLiteral("それまでの最速"));
        for (const AttackChart::KeyEntry& entry : key) {
            const QString where = QStringLiteral("%1 at %2,%3 %4x%5 in a chart of %6x%7")
                                      .arg(entry.text)
                                      .arg(entry.label.x())
                                      .arg(entry.label.y())
                                      .arg(entry.label.width())
                                      .arg(entry.label.height())
                                      .arg(chart->width())
                                      .arg(chart->height());
            QVERIFY2(entry.label.width() >= metrics.horizontalAdvance(entry.text),
                     qPrintable(where));
            QVERIFY2(chart->rect().contains(entry.label.united(entry.swatch)), qPrintable(where));
        }
        // The plot keeps lines of its own below the key.
        QVERIFY(chart->height() - key.back().label.bottom() > metrics.height() * 3);
        form->close();
    }

    // The records window's own zoom keys zoom every window of the game, up to the largest step
    // and back; the window grows and shrinks with them and stays whole on the screen.
    void theRecordsWindowTakesTheZoomKeysForEveryWindow() {
        GameInTempFolder folder(PlacedAt(Area().left() * 15, Area().top() * 15));
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->ShowRecords();
        RecordsWindow* records = form->recordsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(records));
        Settle();
        const QSize atNormal = records->size();
        // The keys go to the table, which has the focus, as the player's do.
        QWidget* table = Find<QWidget>(*records, QStringLiteral("attackTable"));
        const int largest = LargestFittingStep(FrameMargins(*form));
        QList<QSize> sizes{atNormal};
        for (std::size_t step = 1; step < kZoomSteps.size(); ++step) {
            if (step % 2 == 0) {
                ZoomKey(*table, step == 2 ? Qt::Key_Equal : Qt::Key_Plus);
            } else {
                // Ctrl with the wheel, over the table.
                QWidget* viewport = static_cast<QAbstractScrollArea*>(table)->viewport();
                const QPointF at(10, 10);
                QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120),
                                  Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(viewport, &wheel);
                Settle();
            }
            const int zoom = WindowZoom::Instance().percent();
            QCOMPARE(zoom, std::min(kZoomSteps[step], largest));
            QCOMPARE(records->font().pointSizeF(), 9.0 * zoom / 100);
            QCOMPARE(form->width(), TwipScale::ForScreen(form->screen(), zoom).ToPixelsX(4425));
            QTRY_VERIFY2(Inside(*records), qPrintable(Where(*records)));
            QTRY_VERIFY2(Inside(*form), qPrintable(Where(*form)));
            QTRY_COMPARE(records->size(), records->SizeWithin(Area(), FrameMargins(*records)));
            QVERIFY(records->width() >= sizes.last().width());
            sizes << records->size();
        }
        QVERIFY(sizes.last().width() > atNormal.width());
        while (WindowZoom::Instance().percent() != kNormalZoom) {
            ZoomKey(*table, Qt::Key_Minus);
            QTRY_COMPARE(records->size(), records->SizeWithin(Area(), FrameMargins(*records)));
            QVERIFY(records->width() <= sizes.takeLast().width());
            QVERIFY2(Inside(*records), qPrintable(Where(*records)));
        }
        // Back at 100 % it is as large as it opened.
        QTRY_COMPARE(records->size(), atNormal);
        ZoomKey(*table, Qt::Key_Plus);
        ZoomKey(*table, Qt::Key_0);
        QCOMPARE(WindowZoom::Instance().percent(), kNormalZoom);
        form->close();
    }

    // The popup menu, the About box, the message box, the question and the file dialog at every
    // step: drawn at the zoom, and inside the area.
    void everyMenuAndDialogIsDrawnAtTheZoom_data() {
        theRecordsWindowOpensInsideTheScreenBesideTheGame_data();
    }
    void everyMenuAndDialogIsDrawnAtTheZoom() {
        QFETCH(int, zoom);
        const qreal points = 9.0 * zoom / 100;
        GameInTempFolder folder(PlacedAt(1500, 1500, zoom));
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTRY_VERIFY(FramedWhereFramesAre(*form));
        if (zoom > LargestFittingStep(FrameMargins(*form))) {
            QSKIP("the screen holds no game window this large: the zoom keys stop before it");
        }

        qreal menuPoints = 0;
        QSize menuSize;
        int arrowHeight = 0;
        int itemHeight = 0;
        WhenPopupOpens([&](QMenu* menu) {
            menuPoints = menu->font().pointSizeF();
            menuSize = menu->size();
            // The submenu's arrow, measured by its ink at the right end of its item.
            const QRect item =
                menu->actionGeometry(Find<QMenu>(*menu, QStringLiteral("tac"))->menuAction());
            itemHeight = item.height();
            // Where the style puts it: a square half the item's height less 2, 3 pixels from
            // its right end.
            const int room = (item.height() - 4) / 2;
            arrowHeight =
                InkHeight(menu->grab().toImage(),
                          QRect(item.right() - 3 - room, item.top(), room + 3, item.height()));
            menu->close();
        });
        form->menuForm().Popup(form->mapToGlobal(QPoint(10, 10)));
        QCOMPARE(menuPoints, points);
        // 8 pixels high at 100 %, as large as the zoom makes it within the item's room.
        QVERIFY2(arrowHeight >= std::min(8 * zoom / 100, (itemHeight - 4) / 2) - 2 &&
                     arrowHeight <= 8 * zoom / 100 + 1,
                 qPrintable(QStringLiteral("the arrow is %1 px high in an item %2 px high")
                                .arg(arrowHeight)
                                .arg(itemHeight)));
        // 177 x 88 at 100 %, with the text it holds then.
        // 177 x 88 at 100 %: larger at every larger step.
        if (zoom > kNormalZoom) {
            QVERIFY2(
                menuSize.width() > 177 && menuSize.height() > 88,
                qPrintable(QStringLiteral("%1x%2").arg(menuSize.width()).arg(menuSize.height())));
        }

        const auto checkDialog = [&](QWidget* dialog) {
            QCOMPARE(dialog->font().pointSizeF(), points);
            QTRY_VERIFY2(Inside(*dialog), qPrintable(Where(*dialog)));
            for (auto* label : dialog->findChildren<QLabel*>()) {
                QCOMPARE(label->font().pointSizeF(), points);
            }
        };
        form->ShowRecords();
        RecordsWindow* records = form->recordsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(records));
        bool asked = false;
        WhenModalOpens([&](QWidget* question) {
            asked = true;
            checkDialog(question);
            // Every line of the question on one line of the box: no word broken.
            const auto* label = Find<QLabel>(*question, QStringLiteral("qt_msgbox_label"));
            const QFontMetrics metrics(label->font());
            for (const QString& line : label->text().split(QLatin1Char('\n'))) {
                QVERIFY2(metrics.horizontalAdvance(line) <= label->contentsRect().width(),
                         qPrintable(QStringLiteral("%1: %2 px in a label %3 px wide")
                                        .arg(line)
                                        .arg(metrics.horizontalAdvance(line))
                                        .arg(label->contentsRect().width())));
            }
            static_cast<QDialog*>(question)->reject();
        });
        records->ClearRecords();
        QVERIFY(asked);
        bool chose = false;
        WhenModalOpens([&](QWidget* dialog) {
            chose = true;
            QVERIFY(qobject_cast<QFileDialog*>(dialog));
            checkDialog(dialog);
            static_cast<QDialog*>(dialog)->reject();
        });
        records->ExportCsv();
        QVERIFY(chose);
        records->close();

        // The game's message box and the About box, whose own faces are the fonts table's.
        const auto checkBox = [&](QWidget* box) {
            QCOMPARE(box->font().pointSizeF(), points);
            QTRY_VERIFY2(Inside(*box), qPrintable(Where(*box)));
            static_cast<QDialog*>(box)->accept();
        };
        WhenModalOpens(checkBox);
        GameMessageBox message(QStringLiteral("時間切れです"), form.get());
        QCOMPARE(message.exec(), int(QDialog::Accepted));
        WhenModalOpens(checkBox);
        frm_Version about;
        QCOMPARE(about.exec(), int(QDialog::Accepted));
        form->close();
    }

    // Qt's own texts speak Japanese; the game's own ones stay exactly as they are.
    void qtsOwnTextsAreJapaneseAndTheGamesOwnStay() {
        GameInTempFolder folder(PlacedAt(1500, 1500));
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->ShowRecords();
        RecordsWindow* records = form->recordsWindow();
        QStringList dialogTexts;
        QStringList cutColumns;
        QStringList fileCells;
        QStringList dates;
        WhenModalOpens([&](QWidget* dialog) {
            // Every column of the file list as wide as its cells, once the folder is read.
            auto* files = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            QTRY_COMPARE(files->model()->rowCount(files->rootIndex()), 2);
            QCoreApplication::processEvents();
            const QFontMetrics metrics(files->font());
            for (int listed = 0; listed < 2; ++listed) {
                const QModelIndex row = files->model()->index(listed, 0, files->rootIndex());
                for (int column = 0; column < files->header()->count(); ++column) {
                    const QString cell = row.siblingAtColumn(column).data().toString();
                    const int icon = column == 0 ? files->iconSize().width() : 0;
                    if (files->columnWidth(column) < metrics.horizontalAdvance(cell) + icon) {
                        cutColumns << cell;
                    }
                    fileCells << cell;
                }
                // The date as a Japanese player reads it, whatever the locale.
                const QDateTime modified =
                    QFileInfo(home_.filePath(row.data().toString())).lastModified();
                dates << row.siblingAtColumn(3).data().toString()
                      << QLocale(QLocale::Japanese, QLocale::Japan)
                             .toString(modified, QLocale::ShortFormat);
            }
            for (auto* label : dialog->findChildren<QLabel*>()) {
                dialogTexts << label->text();
            }
            for (auto* button : dialog->findChildren<QAbstractButton*>()) {
                dialogTexts << button->text();
            }
            static_cast<QDialog*>(dialog)->reject();
        });
        records->ExportCsv();
        for (const char* english :
             {"Look in:", "File &name:", "Files of type:", "&Save", "Cancel"}) {
            QVERIFY2(!dialogTexts.contains(QLatin1String(english)),
                     qPrintable(dialogTexts.join(QLatin1Char('|'))));
        }
        QVERIFY2(dialogTexts.contains(QStringLiteral("キャンセル")),
                 qPrintable(dialogTexts.join(QLatin1Char('|'))));
        QVERIFY2(cutColumns.isEmpty(), qPrintable(cutColumns.join(QLatin1Char('|'))));
        // The kinds of the folder and the file, and both dates, in Japanese.
        for (const QString& cell : fileCells) {
            QVERIFY2(!cell.contains(QLatin1String("Folder")) &&
                         !cell.contains(QLatin1String("File")) &&
                         !cell.contains(QLatin1String("bytes")),
                     qPrintable(fileCells.join(QLatin1Char('|'))));
        }
        QCOMPARE(dates.size(), 4);
        QCOMPARE(dates[0], dates[1]);
        QCOMPARE(dates[2], dates[3]);

        // A text field's context menu, as the file dialog's name field has it.
        QLineEdit field;
        const std::unique_ptr<QMenu> context(field.createStandardContextMenu());
        QStringList contextItems;
        for (const QAction* item : context->actions()) {
            contextItems << item->text();
        }
        for (const char* english : {"&Undo", "&Copy", "&Paste", "Select All"}) {
            QVERIFY2(!contextItems.contains(QLatin1String(english)),
                     qPrintable(contextItems.join(QLatin1Char('|'))));
        }

        QStringList questionButtons;
        WhenModalOpens([&](QWidget* question) {
            for (auto* button : question->findChildren<QPushButton*>()) {
                questionButtons << button->text();
            }
            static_cast<QDialog*>(question)->reject();
        });
        records->ClearRecords();
        questionButtons.sort();
        QCOMPARE(questionButtons, QStringList({QStringLiteral("いいえ"), QStringLiteral("はい")}));

        QString messageOk;
        WhenModalOpens([&](QWidget* box) {
            messageOk = box->findChild<QPushButton*>()->text();
            static_cast<QDialog*>(box)->accept();
        });
        records->close();
        GameMessageBox message(QStringLiteral("時間切れです"), form.get());
        message.exec();
        QCOMPARE(messageOk, QStringLiteral("OK"));

        QString aboutOk;
        WhenModalOpens([&](QWidget* about) {
            aboutOk = about->findChild<QPushButton*>()->text();
            static_cast<QDialog*>(about)->accept();
        });
        frm_Version about;
        about.exec();
        QCOMPARE(aboutOk, QStringLiteral("OK"));
        form->close();
    }

  private:
    QTemporaryDir home_;
};

}  // namespace corvil::test

QTEST_MAIN(corvil::test::ScreenFitTest)
#include "screen_fit_test.moc"
