// Tests of the window services: pixels to twips, closing the other forms, dragging a control.
#include <QPointer>
#include <QTest>
#include <QWidget>

#include "ui/twips.h"
#include "ui/window_services.h"
#include "ui_test_support.h"

namespace corvil::test {

namespace {

// Stands in for an application form. closeEvent only counts and leaves the event accepted, and the
// default window attributes don't delete on close, so a form on the test's stack outlives its
// closing and the count can be read afterwards.
class CountingForm : public QWidget {
  public:
    explicit CountingForm(const QString& name) { setObjectName(name); }
    int closes = 0;

  protected:
    void closeEvent(QCloseEvent*) override { ++closes; }
};

}  // namespace

class WindowServicesTest : public QObject {
    Q_OBJECT

  private slots:
    // Both factors are small, so only the last two rows test the rounding: 12.5 gives 12 and 13.5
    // gives 14, the even neighbour each time. Rounding halves upwards would turn the first into
    // 13.
    void pixelToTwip_data() {
        QTest::addColumn<float>("twipsPerPixel");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("twips");
        QTest::newRow("96 dpi, 3 px") << 15.0f << 3 << 45;
        QTest::newRow("96 dpi, 2 px") << 15.0f << 2 << 30;
        QTest::newRow("96 dpi, 1 px") << 15.0f << 1 << 15;
        QTest::newRow("120 dpi, 3 px") << 12.0f << 3 << 36;
        QTest::newRow("120 dpi, 2 px") << 12.0f << 2 << 24;
        QTest::newRow("120 dpi, 1 px") << 12.0f << 1 << 12;
        QTest::newRow("half rounds down to even") << 12.5f << 1 << 12;
        QTest::newRow("half rounds up to even") << 13.5f << 1 << 14;
    }
    void pixelToTwip() {
        QFETCH(float, twipsPerPixel);
        QFETCH(int, pixels);
        QFETCH(int, twips);
        QCOMPARE(PixelToTwip(twipsPerPixel, pixels), twips);
    }

    // Half the difference is cut towards zero: 995 / 2 = 497.5 gives 497, and -497.5 gives -497,
    // where rounding down would give -498. In the last row 1001.5 first becomes 1002 and then 501;
    // halving it unrounded would give 500.75 and so 500.
    void centredStartDropsAHalf_data() {
        QTest::addColumn<double>("outer");
        QTest::addColumn<double>("inner");
        QTest::addColumn<int>("start");
        QTest::newRow("odd difference") << 1995.0 << 1000.0 << 497;
        QTest::newRow("negative odd difference") << 1000.0 << 1995.0 << -497;
        QTest::newRow("even difference") << 12000.0 << 4500.0 << 3750;
        QTest::newRow("difference rounded first") << 1001.5 << 0.0 << 501;
    }
    void centredStartDropsAHalf() {
        QFETCH(double, outer);
        QFETCH(double, inner);
        QFETCH(int, start);
        QCOMPARE(CentredStart(outer, inner), start);
    }

    // The name must match exactly: "frmmenu" spares nothing, so even frmMenu is closed. A name
    // that fits no form closes them all and is no error.
    void unloadOtherForms_data() {
        QTest::addColumn<QString>("keep");
        QTest::addColumn<QList<int>>("closes");  // of Form1, frmMenu, frm_Version
        QTest::newRow("keeps the named form") << "Form1" << QList<int>{0, 1, 1};
        QTest::newRow("names differ in case") << "frmmenu" << QList<int>{1, 1, 1};
        QTest::newRow("a name no form has") << "nothing" << QList<int>{1, 1, 1};
    }
    void unloadOtherForms() {
        QFETCH(QString, keep);
        QFETCH(QList<int>, closes);
        CountingForm main(QStringLiteral("Form1"));
        CountingForm menu(QStringLiteral("frmMenu"));
        CountingForm about(QStringLiteral("frm_Version"));
        // None of the three forms has been shown, so hidden forms are expected to get their close
        // event too.
        UnloadOtherForms(keep);
        QCOMPARE((QList<int>{main.closes, menu.closes, about.closes}), closes);
    }

    void unloadOtherFormsLeavesTheOnlyForm() {
        CountingForm only(QStringLiteral("Form1"));
        UnloadOtherForms(QStringLiteral("Form1"));
        QCOMPARE(only.closes, 0);
    }

    // The helper that centres a window again once it is framed goes after its one use, and when
    // no frame ever comes (no window manager, or a frameless window) after a short while.
    void centringStopsWaitingForTheFrame_data() {
        QTest::addColumn<bool>("frameless");
        QTest::newRow("framed: gone once used") << false;
        QTest::newRow("never framed: gone all the same") << true;
    }
    void centringStopsWaitingForTheFrame() {
        QFETCH(bool, frameless);
        QWidget window;
        window.setWindowFlag(Qt::FramelessWindowHint, frameless);
        window.resize(200, 100);
        // Called before show(), while the window has no frame to measure yet. The helper must
        // exist as a child as soon as this returns, or the check of waiting() below fails.
        CentreOnScreen(&window);
        const auto waiting = [&window] {
            return window.findChild<QObject*>(QStringLiteral("centreWhenFramed")) != nullptr;
        };
        QVERIFY(waiting());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The helper can only go while events are processed, which this macro does as it polls.
        // The 10 seconds are an upper limit, not a delay: the wait ends as soon as the child is
        // gone.
        QTRY_VERIFY_WITH_TIMEOUT(!waiting(), 10000);
    }

    // Centred again once shown, as after a zoom: no Show event comes, and still the helper goes,
    // and its event filter with it, so that a frame appearing later moves the window no more.
    void centringAShownWindowStopsWaitingAllTheSame() {
        QWidget window;
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CentreOnScreen(&window);
        QPointer<QObject> helper = window.findChild<QObject*>(QStringLiteral("centreWhenFramed"));
        QVERIFY(helper);
        QTRY_VERIFY_WITH_TIMEOUT(!helper, 10000);
    }

    // The grab offset (5, 6) stays under the pointer: a move to (100, 80) in the window puts the
    // control at (95, 74). A release that also moved it would leave it at (145, 84).
    void dragFollowsThePointerKeepingTheGrabOffset() {
        QWidget window;
        window.resize(300, 200);
        QWidget control(&window);
        control.setGeometry(10, 10, 17, 17);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QPoint grab(5, 6);
        QPoint whileHeld;
        // Queued before DragControl, which returns only after the release; events sent after that
        // call would come too late. The references stay valid because the step runs inside the
        // call. mapFrom is worked out anew for the release, since the move has shifted the control
        // and its local coordinates with it.
        Soon([&] {
            SendMouse(&control, QEvent::MouseMove, control.mapFrom(&window, QPoint(100, 80)),
                      Qt::NoButton, Qt::LeftButton);
            whileHeld = control.pos();
            SendMouse(&control, QEvent::MouseButtonRelease,
                      control.mapFrom(&window, QPoint(150, 90)), Qt::LeftButton, Qt::NoButton);
        });
        DragControl(&control, grab);
        QCOMPARE(whileHeld, QPoint(100, 80) - grab);
        QCOMPARE(control.pos(), QPoint(100, 80) - grab);  // the release itself moves nothing
    }

    void pressAndReleaseInPlaceLeavesTheControl() {
        QWidget window;
        window.resize(300, 200);
        QWidget control(&window);
        control.setGeometry(40, 30, 17, 17);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // No move is sent, only a release at the grab point, so the drag has to end by itself and
        // leave the position at (40, 30).
        Soon([&] {
            SendMouse(&control, QEvent::MouseButtonRelease, {4, 4}, Qt::LeftButton, Qt::NoButton);
        });
        DragControl(&control, {4, 4});
        QCOMPARE(control.pos(), QPoint(40, 30));
    }
};

}  // namespace corvil::test

QTEST_MAIN(corvil::test::WindowServicesTest)
#include "window_services_test.moc"
