// Tests of the zoom: each step lays out the window from its twips, the zoom keys and the wheel
// move between the steps and keep the window's corner, the setting keeps the zoom, and the game
// plays the same at every step.
#include <qdrawutil.h>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include "core/zoom.h"
#include "ui/PictureBox.h"
#include "ui/WindowZoom.h"
#include "ui/frm_Version.h"
#include "ui/layout.h"
#include "ui_test_support.h"

namespace corvil::test {

namespace {

// Twips at 96 dpi and `zoom` percent in pixels, by whole numbers: the nearest, halves to even.
int Pixels(int twips, int zoom) {
    // A pixel is 15 twips at 100 %, so twips times percent divided by 1500 gives pixels without
    // floating point. At 125 %, 4425 twips make 553125: 368 whole, rest 1125, so 369. Ties go to
    // the even number: 30 twips are 2.5 pixels at 125 % and give 2, but 3.5 at 175 % and give 4.
    // The rest of a negative value is negative and never rounds up, so pass only values from zero
    // up.
    const int scaled = twips * zoom;
    int whole = scaled / 1500;
    const int rest = scaled % 1500;
    if (2 * rest > 1500 || (2 * rest == 1500 && whole % 2 != 0)) {
        ++whole;
    }
    return whole;
}

// Rounds the four edges and takes the size from them, instead of rounding the size itself. At 150
// %, a rectangle from 15 to 30 twips runs from pixel 2 to pixel 3 and is 1 wide. Its width rounded
// alone would be 2, and it would overlap a neighbour that starts at 30 twips.
QRect Pixels(const TwipRect& rect, int zoom) {
    const int left = Pixels(rect.left, zoom);
    const int top = Pixels(rect.top, zoom);
    return {left, top, Pixels(rect.left + rect.width, zoom) - left,
            Pixels(rect.top + rect.height, zoom) - top};
}

// Every control of the main window after start-up, with its rectangle in twips.
QList<QPair<QString, TwipRect>> ControlsInTwips() {
    QList<QPair<QString, TwipRect>> controls{
        {"Label1", layout::kLabel1},
        {"Label6", layout::kLabel6},
        {"Label5", layout::kLabel5},
        {"Command1", layout::kCommand1},
    };
    for (int d = 0; d < kTileCount; ++d) {
        controls.append({QStringLiteral("Picture2(%1)").arg(d), layout::TileRect(d)});
    }
    for (int s = 0; s < kSlotCount; ++s) {
        const TwipPoint slot = layout::kSlotCorners[s];
        // Slots have the size of a tile, which is what lets a dropped tile cover its frame
        // exactly.
        controls.append({QStringLiteral("Picture1(%1)").arg(s),
                         {slot.x, slot.y, layout::kTileSize, layout::kTileSize}});
    }
    // Nudged by start-up: 30 twips (2 pixels at 96 dpi) down, the signs also right.
    for (int i = 0; i < kEquationCount; ++i) {
        // The three labels of a row share the height of the operator sign, row.op.y; only their
        // left edges differ. The 30 twips are added before any rounding, so the nudge scales with
        // the zoom instead of staying at 2 pixels.
        const layout::EquationRow& row = layout::kEquationRows[i];
        controls.append(
            {QStringLiteral("Label2(%1)").arg(i), {row.op.x + 30, row.op.y + 30, 255, 255}});
        controls.append(
            {QStringLiteral("Label3(%1)").arg(i), {row.equals.x + 30, row.op.y + 30, 255, 255}});
        controls.append(
            {QStringLiteral("Label4(%1)").arg(i), {row.result.x, row.op.y + 30, 375, 255}});
    }
    return controls;
}

// Settings text that places the window at 1500 twips, which is pixel (100, 100), whatever zoom is
// asked for.
std::string ZoomSettings(int zoom) {
    return "[Data]\nXPOS=1500\nYPOS=1500\nZOOM=" + std::to_string(zoom) + "\n";
}

void PressKey(QWidget& form, int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    QTest::keyClick(&form, static_cast<Qt::Key>(key), modifiers);
}

// The angle is in eighths of a degree, Qt's unit, in which a usual notch of 15 degrees is 120. The
// pixel delta stays empty, so a handler has only the angle to go by.
void TurnWheel(QWidget& form, int eighthsOfADegree,
               Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    // Inside the window at every step: at 100 %, the smallest, it is 295 by 124 pixels.
    const QPointF at(150, 40);
    QWheelEvent wheel(at, form.mapToGlobal(at), QPoint(), QPoint(0, eighthsOfADegree), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&form, &wheel);
}

}  // namespace

class ZoomTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this after each test function and each of its data rows, also when a check
    // failed, so none starts from the zoom that another one left.
    void cleanup() { WindowZoom::Instance().SetPercent(kNormalZoom); }

    void everyStepLaysOutEveryControlFromItsTwips_data() { AddZoomStepRows(); }
    void everyStepLaysOutEveryControlFromItsTwips() {
        QFETCH(int, zoom);
        GameInTempFolder folder(ZoomSettings(zoom));
        auto form = folder.MakeForm();
        QCOMPARE(form->size(), QSize(Pixels(4425, zoom), Pixels(1860, zoom)));
        const auto controls = ControlsInTwips();
        for (const auto& [name, twips] : controls) {
            QCOMPARE(Control(*form, name)->geometry(), Pixels(twips, zoom));
        }
        // Controls that meet in twips meet in pixels, with no gap and no overlap.
        for (const auto& [name, twips] : controls) {
            for (const auto& [otherName, other] : controls) {
                const QRect a = Control(*form, name)->geometry();
                const QRect b = Control(*form, otherName)->geometry();
                if (twips.left + twips.width == other.left) {
                    QCOMPARE(a.x() + a.width(), b.x());
                }
                if (twips.top + twips.height == other.top) {
                    QCOMPARE(a.y() + a.height(), b.y());
                }
            }
        }
        // The fonts grow with the zoom; the digits keep their place in the tile's twips.
        QCOMPARE(Find<QLabel>(*form, QStringLiteral("Label6"))->font().pointSizeF(),
                 12.0 * zoom / 100);
        QCOMPARE(Find<QLabel>(*form, QStringLiteral("Label1"))->font().pointSizeF(),
                 9.0 * zoom / 100);
    }

    void aTilePutInASlotCoversItsFrameAtEveryStep_data() {
        // Qt Test finds rows by the test's own name plus _data, so rows can be shared only through
        // a function like this that calls the other.
        everyStepLaysOutEveryControlFromItsTwips_data();
    }
    void aTilePutInASlotCoversItsFrameAtEveryStep() {
        QFETCH(int, zoom);
        GameInTempFolder folder(ZoomSettings(zoom));
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        for (int s = 0; s < kSlotCount; ++s) {
            // Read before the drag, as both the aim and the expected result.
            const QRect frame = Control(*form, QStringLiteral("Picture1(%1)").arg(s))->geometry();
            // The grab point, a pixel inside the tile, lands a pixel inside the slot.
            const int inset = Pixels(30, zoom) + 1;
            // The tile's corner lands at the target less the grab point. Both contain the same
            // inset, so it comes to the frame's corner whatever the zoom; the inset only has to
            // lie inside the tile.
            DragTile(*form, s, frame.topLeft() + QPoint(inset, inset), {inset, inset});
            // The size matters as well as the place. Equal twips can round to different pixels at
            // different positions: at 125 %, 255 twips from 0 are 21 pixels wide, but from 30 they
            // are 22. A tile that kept the size of its starting place could miss the frame by a
            // pixel.
            QCOMPARE(Control(*form, QStringLiteral("Picture2(%1)").arg(s))->geometry(), frame);
        }
        // With the zero random source, tile s in slot s is the solution, so the label has to
        // report one solved puzzle. This shows that the game took each drop as a move and not just
        // as a change of position.
        QTest::mouseClick(Control(*form, QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(Find<QLabel>(*form, QStringLiteral("Label6"))->text(), QStringLiteral("1問正解"));
    }

    void theKeysAndTheWheelStepThroughTheZoomKeepingTheCorner() {
        GameInTempFolder folder("[Data]\nXPOS=1500\nYPOS=1500\n");
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Taken once the window is shown and then compared after every step, so a small drift per
        // step would add up and be noticed. It is the corner of the frame, not of the client area.
        const QPoint corner = form->frameGeometry().topLeft();
        const auto zoom = [] { return WindowZoom::Instance().percent(); };
        // Each row starts from the zoom the row before it left, so the order is part of the test
        // and a new row can change what the later ones must expect. The two halves of a notch show
        // that turns add up: the first 60 changes nothing, the second completes 120 and moves from
        // 175 to 200. Two notches from 250 stop at 300, the largest step.
        const struct {
            const char* what;
            std::function<void()> act;
            int expected;
        } steps[] = {
            {"Ctrl++", [&] { PressKey(*form, Qt::Key_Plus); }, 125},
            {"Ctrl+=", [&] { PressKey(*form, Qt::Key_Equal); }, 150},
            {"Ctrl+Shift++",
             [&] { PressKey(*form, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier); }, 175},
            {"keypad Ctrl++",
             [&] { PressKey(*form, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier); }, 200},
            {"Ctrl+-", [&] { PressKey(*form, Qt::Key_Minus); }, 175},
            {"half a notch", [&] { TurnWheel(*form, 60); }, 175},
            {"and the other half", [&] { TurnWheel(*form, 60); }, 200},
            {"a notch up", [&] { TurnWheel(*form, 120); }, 250},
            {"two notches up", [&] { TurnWheel(*form, 240); }, 300},
            {"beyond the largest", [&] { PressKey(*form, Qt::Key_Plus); }, 300},
            {"a notch down", [&] { TurnWheel(*form, -120); }, 250},
            {"the wheel without Ctrl", [&] { TurnWheel(*form, 120, Qt::NoModifier); }, 250},
            {"+ without Ctrl", [&] { PressKey(*form, Qt::Key_Plus, Qt::NoModifier); }, 250},
            {"Alt+Ctrl++",
             [&] { PressKey(*form, Qt::Key_Plus, Qt::ControlModifier | Qt::AltModifier); }, 250},
            {"Ctrl+0", [&] { PressKey(*form, Qt::Key_0); }, 100},
            {"below the smallest", [&] { PressKey(*form, Qt::Key_Minus); }, 100},
        };
        for (const auto& step : steps) {
            step.act();
            // QVERIFY2 rather than QCOMPARE, so that a failure names the row; the loop has no data
            // tags to do so.
            QVERIFY2(zoom() == step.expected,
                     qPrintable(QStringLiteral("%1: %2 %").arg(step.what).arg(zoom())));
            // Checked after ignored input too, where the window must keep its size.
            QCOMPARE(form->size(), QSize(Pixels(4425, zoom()), Pixels(1860, zoom())));
            QCOMPARE(form->frameGeometry().topLeft(), corner);
        }
        // Ctrl+0 is a zoom key, not a digit: no tile went into a slot.
        QCOMPARE(form->game().board.slotText[0], std::string());
    }

    void aWindowPartlyOffTheScreenComesWholeOntoItByTheLeastMove() {
        // At 300 % the window reaches the screen from 800 pixels left of it, as it was left.
        GameInTempFolder folder("[Data]\nXPOS=-12000\nYPOS=1500\nZOOM=300\n");
        auto form = folder.MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->frameGeometry().topLeft(), QPoint(-800, 100));
        // A zoom step brings it whole onto the screen, moved only as far as its left edge needs.
        PressKey(*form, Qt::Key_Minus);
        QTRY_COMPARE(form->frameGeometry().topLeft(), QPoint(0, 100));
        PressKey(*form, Qt::Key_0);
        QCOMPARE(form->frameGeometry().topLeft(), QPoint(0, 100));
    }

    void theZoomIsReadAtStartAndWrittenAtTheEnd_data() {
        // The column holds the raw line of the file, line break included, so a row can also leave
        // the line out altogether.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("zoom");
        QTest::newRow("none") << "" << 100;
        QTest::newRow("150") << "ZOOM=150\n" << 150;
        QTest::newRow("300") << "ZOOM=300\n" << 300;
        QTest::newRow("spaces around") << "ZOOM= 250 \n" << 250;
        QTest::newRow("empty") << "ZOOM=\n" << 100;
        QTest::newRow("no number") << "ZOOM=big\n" << 100;
        // The whole value has to be a number: 200 is not picked out of "200%", nor 150 out of
        // "150.5" in the next row.
        QTest::newRow("a number and more") << "ZOOM=200%\n" << 100;
        QTest::newRow("a fraction") << "ZOOM=150.5\n" << 100;
        // A number between two steps falls back to 100 and is not moved to the nearest step, which
        // would be 100 or 125.
        QTest::newRow("no step") << "ZOOM=110\n" << 100;
        QTest::newRow("too small") << "ZOOM=50\n" << 100;
        QTest::newRow("too large") << "ZOOM=400\n" << 100;
        QTest::newRow("negative") << "ZOOM=-200\n" << 100;
        // Too long for any integer type, so it has to be refused without an exception or a wrapped
        // value.
        QTest::newRow("beyond every integer") << "ZOOM=99999999999999999999\n" << 100;
        // The test compares this row's name to decide whether to write a position, so the name
        // must stay the same in both places.
        QTest::newRow("without a position") << "ZOOM=175\n" << 175;
    }
    void theZoomIsReadAtStartAndWrittenAtTheEnd() {
        QFETCH(QString, stored);
        QFETCH(int, zoom);
        const bool placed = QTest::currentDataTag() != QStringLiteral("without a position");
        GameInTempFolder folder("[Data]\n" + std::string(placed ? "XPOS=1500\nYPOS=3000\n" : "") +
                                stored.toStdString());
        auto form = folder.MakeForm();
        QCOMPARE(WindowZoom::Instance().percent(), zoom);
        QCOMPARE(form->size(), QSize(Pixels(4425, zoom), Pixels(1860, zoom)));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        if (placed) {
            // The place is kept in the screen's own twips, whatever the zoom.
            QCOMPARE(form->frameGeometry().topLeft(), QPoint(100, 200));
        }
        form->close();
        // Closing the main window ends the program through the endProcess option, which here only
        // counts, so the test goes on and can read the file.
        QVERIFY(folder.endCount > 0);
        // A file without a value, which reads as 100 %, is left so.
        const bool noValue = stored.isEmpty() || stored == QStringLiteral("ZOOM=\n");
        // A value that was refused is replaced by the zoom in use: "ZOOM=110" or "ZOOM=big"
        // becomes 100. Only a missing or empty value stays empty, and Read gives an empty string
        // for both.
        QCOMPARE(folder.Read("ZOOM"), noValue ? std::string() : std::to_string(zoom));
        if (placed) {
            // The position has gone to pixels and back unchanged: 1500 twips are 100 pixels, and
            // 100 pixels are 1500 twips again. Scaling by the zoom on one of the two ways would
            // show here.
            QCOMPARE(folder.Read("XPOS"), std::string("1500"));
            QCOMPARE(folder.Read("YPOS"), std::string("3000"));
        }
    }

    void aChangedZoomIsWrittenAndTheNextStartOpensWithIt() {
        GameInTempFolder folder("[Data]\nXPOS=1500\nYPOS=1500\n");
        {
            auto form = folder.MakeForm();
            // Three steps up from 100: 125, 150, 175.
            for (int step = 0; step < 3; ++step) {
                PressKey(*form, Qt::Key_Plus);
            }
            form->close();
        }
        QCOMPARE(folder.Read("ZOOM"), std::string("175"));
        // Resets the shared zoom, so that the 175 of the second form can come only from the file
        // and not from what the first form left in memory.
        WindowZoom::Instance().SetPercent(kNormalZoom);
        auto again = folder.MakeForm();
        QCOMPARE(again->size(), QSize(Pixels(4425, 175), Pixels(1860, 175)));
        // Back to 100 %, which the file then says.
        PressKey(*again, Qt::Key_0);
        again->close();
        // Here 100 has to be written out, because the file already holds 175. Leaving the value
        // alone, as for a file without one, would bring the old zoom back at the next start.
        QCOMPARE(folder.Read("ZOOM"), std::string("100"));
    }

    void aBorderOfOnePixelRingsIsQtsOwnSunkenPanel_data() {
        QTest::addColumn<qreal>("ratio");
        // Fractional ratios are included because the edges then fall between device pixels: 17
        // logical pixels at 1.25 are 21.25, in an image 21 wide.
        for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
            QTest::addRow("device pixel ratio %.2f", ratio) << ratio;
        }
    }
    void aBorderOfOnePixelRingsIsQtsOwnSunkenPanel() {
        // At 100 % the tiles and slot frames look exactly as Qt's panel drew them before.
        QFETCH(qreal, ratio);
        const QWidget palette;
        const QBrush fill(QColor(255, 224, 192));
        // Gives both painters the same canvas. Magenta is in neither the fill nor the usual panel
        // colours, so a pixel left unpainted or painted beyond the panel shows up in the
        // comparison. The ratio is set before the painter starts, so the rectangles below stay in
        // logical pixels.
        const auto draw = [&](const std::function<void(QPainter&)>& paint) {
            QImage image(QSize(17, 17) * ratio, QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::magenta);
            QPainter painter(&image);
            paint(painter);
            return image;
        };
        const QImage qts = draw([&](QPainter& p) {
            qDrawWinPanel(&p, QRect(0, 0, 17, 17), palette.palette(), true, &fill);
        });
        const QImage ours = draw([&](QPainter& p) {
            DrawSunkenPanel(p, QRect(0, 0, 17, 17), palette.palette(), {1, 1}, fill);
        });
        QCOMPARE(ours, qts);
        // Thicker rings keep the fill inside them.
        const QImage thick = draw([&](QPainter& p) {
            DrawSunkenPanel(p, QRect(0, 0, 17, 17), palette.palette(), {2, 2}, fill);
        });
        // pixel() counts device pixels, and the same positions are expected at every ratio, so the
        // ring widths are device pixels too. With rings of 2 and 2, columns 0 and 1 are the outer
        // ring, 2 and 3 the inner one, and the fill starts at 4.
        QCOMPARE(thick.pixel(4, 4), fill.color().rgb());
        QCOMPARE(thick.pixel(3, 3), palette.palette().shadow().color().rgb());
        QCOMPARE(thick.pixel(0, 1), palette.palette().dark().color().rgb());
        // The last column belongs to the outer ring on the right, which is light where the left is
        // dark; that contrast makes the panel look sunken. It is taken from the image's width
        // because that changes with the ratio.
        QCOMPARE(thick.pixel(thick.width() - 1, 1), palette.palette().light().color().rgb());
    }

    void theAboutBoxFollowsTheZoom_data() { everyStepLaysOutEveryControlFromItsTwips_data(); }
    void theAboutBoxFollowsTheZoom() {
        QFETCH(int, zoom);
        // MakeForm calls this for the game's window. This test builds the box without a game, so
        // it has to do so itself before any label is made.
        ApplyFonts();
        // Set directly, as no settings file is read here, and before the box is built, since its
        // size is checked at once and without showing it.
        WindowZoom::Instance().SetPercent(zoom);
        frm_Version about;
        QCOMPARE(about.size(), QSize(Pixels(3945, zoom), Pixels(1155, zoom)));
        const struct {
            const char* name;
            TwipRect twips;
        } controls[] = {
            {"Image1", layout::about::kImage1},    {"Label3", layout::about::kLabel3},
            {"Label2(1)", layout::about::kLabel2}, {"Command1", layout::about::kCommand1},
            {"Label1", layout::about::kLabel1},
        };
        // Names are looked up within the box, so its Label1 and Command1 are not confused with
        // those of the main window.
        for (const auto& control : controls) {
            QCOMPARE(Control(about, QLatin1String(control.name))->geometry(),
                     Pixels(control.twips, zoom));
        }
        // The icon fills its place in whole source pixels.
        const QPixmap icon = Find<QLabel>(about, QStringLiteral("Image1"))->pixmap();
        // This is the size of the pixmap itself, so an icon left small for the label to stretch
        // would fail.
        QCOMPARE(icon.size(), Pixels(layout::about::kImage1, zoom).size());
        QCOMPARE(Find<QLabel>(about, QStringLiteral("Label3"))->font().pointSizeF(),
                 12.0 * zoom / 100);
    }
};

}  // namespace corvil::test

QTEST_MAIN(corvil::test::ZoomTest)
#include "zoom_test.moc"
