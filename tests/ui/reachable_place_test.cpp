// Tests of the rule that keeps a stored window place only while its title bar can be reached.
#include <QTest>
#include <QWidget>

#include "ui/reachable_place.h"

namespace corvil::test {

namespace {

using Areas = QList<QRect>;

// The window's outer size, with a title bar 20 pixels high.
constexpr QSize kFrame(300, 150);
// Counting the top row, the bar covers the corner's y up to y + 19.
constexpr int kTitleBar = 20;

// A QRect's last column and row are inclusive, so this screen ends at x = 1023 and y = 767. The
// edge cases below depend on these numbers.
const QRect kLaptop(0, 0, 1024, 768);
const QRect kRightOfLaptop(1024, 0, 800, 600);
const QRect kWidePrimary(0, 0, 1920, 1080);
// Spans x from -1280 to -1 and so touches the primary screen, which starts at 0, without a gap.
const QRect kLeftOfPrimary(-1280, 0, 1280, 1024);
const QRect kAbovePrimary(0, -900, 1600, 900);
// A 1024 x 768 screen with a 32-pixel panel along its top.
const QRect kBelowTopPanel(0, 32, 1024, 736);

}  // namespace

// The table drives the form of the rule that takes a frame, a title bar height and a list of
// screen areas, so screens that are not attached can be described. The last test drives the form
// that takes a widget and looks up the screens itself.
class ReachablePlaceTest : public QObject {
    Q_OBJECT

  private slots:
    // One shared pixel of title bar and screen area is enough to be reachable, so most rows come
    // in pairs that sit one pixel apart on either side of an edge.
    void titleBarReachable_data() {
        QTest::addColumn<QPoint>("corner");
        QTest::addColumn<int>("titleBar");
        QTest::addColumn<Areas>("areas");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("wholly on the screen")
            << QPoint(100, 100) << kTitleBar << Areas{kLaptop} << true;
        QTest::newRow("from a bigger screen, beyond the corner")
            << QPoint(1500, 900) << kTitleBar << Areas{kLaptop} << false;
        QTest::newRow("last column on the right")
            << QPoint(1023, 100) << kTitleBar << Areas{kLaptop} << true;
        QTest::newRow("just right of the screen")
            << QPoint(1024, 100) << kTitleBar << Areas{kLaptop} << false;
        // A frame 300 wide at x = -299 ends at column 0, which is the screen's first one; at -300
        // it ends at -1.
        QTest::newRow("last column on the left, negative")
            << QPoint(-299, 100) << kTitleBar << Areas{kLaptop} << true;
        QTest::newRow("just left of the screen")
            << QPoint(-300, 100) << kTitleBar << Areas{kLaptop} << false;
        QTest::newRow("top row on the last screen row")
            << QPoint(100, 767) << kTitleBar << Areas{kLaptop} << true;
        QTest::newRow("just below the screen")
            << QPoint(100, 768) << kTitleBar << Areas{kLaptop} << false;
        // The title bar's rows run from -19 to 0, so exactly one of them is on the screen.
        QTest::newRow("title bar's last row on the first screen row")
            << QPoint(100, -19) << kTitleBar << Areas{kLaptop} << true;
        // The body shows, but nothing to take hold of: the player could not move it back.
        QTest::newRow("only the body below the screen's top edge")
            << QPoint(100, -20) << kTitleBar << Areas{kLaptop} << false;
        QTest::newRow("on a second screen to the right")
            << QPoint(1300, 200) << kTitleBar << Areas{kLaptop, kRightOfLaptop} << true;
        // The second screen ends at row 599, above the bar's rows 650 to 669, and the bar begins
        // at x = 1300, beyond the first screen's last column. The areas are judged one by one, not
        // as one rectangle around them all.
        QTest::newRow("below the smaller second screen, right of the first")
            << QPoint(1300, 650) << kTitleBar << Areas{kLaptop, kRightOfLaptop} << false;
        // The bar runs from x = 900 to 1199 below the second screen's end, so only the first
        // screen, up to column 1023, makes it reachable.
        QTest::newRow("across both screens' corner")
            << QPoint(900, 650) << kTitleBar << Areas{kLaptop, kRightOfLaptop} << true;
        QTest::newRow("second screen unplugged")
            << QPoint(1300, 200) << kTitleBar << Areas{kLaptop} << false;
        // Negative coordinates are ordinary places here: x from -1000 to -701 lies within the left
        // screen.
        QTest::newRow("negative, on a screen left of the primary")
            << QPoint(-1000, 200) << kTitleBar << Areas{kWidePrimary, kLeftOfPrimary} << true;
        QTest::newRow("negative, beyond the screen left of the primary")
            << QPoint(-1600, 200) << kTitleBar << Areas{kWidePrimary, kLeftOfPrimary} << false;
        QTest::newRow("negative, on a screen above the primary")
            << QPoint(200, -500) << kTitleBar << Areas{kWidePrimary, kAbovePrimary} << true;
        // The bar covers rows 0 to 19 while the usable area starts at 32. From y = 13 in the next
        // row it reaches 32 and counts.
        QTest::newRow("title bar under a top panel only")
            << QPoint(100, 0) << kTitleBar << Areas{kBelowTopPanel} << false;
        QTest::newRow("title bar's last row below a top panel")
            << QPoint(100, 13) << kTitleBar << Areas{kBelowTopPanel} << true;
        // A height of 0 is treated as a bar of one row, so the corner's own row decides: 0 is on
        // the screen and -1 is not.
        QTest::newRow("no title bar height counts one row, on")
            << QPoint(100, 0) << 0 << Areas{kLaptop} << true;
        QTest::newRow("no title bar height counts one row, off")
            << QPoint(100, -1) << 0 << Areas{kLaptop} << false;
        // With no areas there is nothing to reach, so even the origin is refused.
        QTest::newRow("no screens at all") << QPoint(0, 0) << kTitleBar << Areas{} << false;
    }
    void titleBarReachable() {
        QFETCH(QPoint, corner);
        QFETCH(int, titleBar);
        QFETCH(Areas, areas);
        QFETCH(bool, reachable);
        // The corner varies with the row while the frame's size stays at 300 by 150.
        QCOMPARE(TitleBarReachable(QRect(corner, kFrame), titleBar, areas), reachable);
    }

    // The widget's form of the rule asks the screens attached now: the offscreen platform has one.
    void aWindowIsMeasuredAgainstTheScreensAttached() {
        QWidget window;
        // The window is never shown; its size and the corner passed in are what the checks below
        // vary.
        window.resize(kFrame);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(TitleBarReachable(window, screen.topLeft()));
        // bottomRight() is the last pixel inside the area, so a window whose corner lies there
        // still shows one pixel of its top row. One column further right shows nothing.
        QVERIFY(TitleBarReachable(window, screen.bottomRight()));
        QVERIFY(!TitleBarReachable(window, screen.bottomRight() + QPoint(1, 0)));
        QVERIFY(!TitleBarReachable(window, screen.topLeft() - QPoint(kFrame.width(), 0)));
        // Moved up by its full height, the window ends one row above the area, so it is out of
        // reach whatever height its title bar has.
        QVERIFY(!TitleBarReachable(window, screen.topLeft() - QPoint(0, kFrame.height())));
    }
};

}  // namespace corvil::test

QTEST_MAIN(corvil::test::ReachablePlaceTest)
#include "reachable_place_test.moc"
