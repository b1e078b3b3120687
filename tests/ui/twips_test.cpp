// Tests of twips to pixels: rectangles that meet in twips meet in pixels at every screen density.
#include <QStringList>
#include <QTest>

#include "core/zoom.h"
#include "ui/twips.h"
#include "ui_test_support.h"

namespace corvil::test {

namespace {

// Twips at 96 dpi and `zoom` percent in pixels, by whole numbers: 1500 twips to `zoom` pixels,
// the nearest pixel, halves to even.
int ExactPixels(int twips, int zoom) {
    const long long scaled = static_cast<long long>(twips) * zoom;
    long long whole = scaled / 1500;
    long long rest = scaled % 1500;
    if (rest < 0) {
        rest += 1500;
        --whole;
    }
    if (2 * rest > 1500 || (2 * rest == 1500 && whole % 2 != 0)) {
        ++whole;
    }
    return static_cast<int>(whole);
}

// Left edges and lengths of the layout's kind, chosen so that their fractions of a pixel differ.
constexpr int kStarts[] = {0, 90, 120, 255, 375, 750, 1080, 1440, 2760, 4425};
constexpr int kLengths[] = {15, 90, 255, 270, 375, 1095, 1335, 4335};

}  // namespace

class TwipsTest : public QObject {
    Q_OBJECT

  private slots:
    void neighboursMeetInPixels_data() {
        QTest::addColumn<float>("twipsPerPixelX");
        QTest::addColumn<float>("twipsPerPixelY");
        QTest::newRow("100 %, 96 dpi") << 15.0f << 15.0f;
        QTest::newRow("125 %, 120 dpi") << 12.0f << 12.0f;
        QTest::newRow("150 %, 144 dpi") << 10.0f << 10.0f;
        QTest::newRow("110 dpi") << 1440.0f / 110 << 1440.0f / 110;
        QTest::newRow("175 %, 168 dpi") << 1440.0f / 168 << 1440.0f / 168;
        QTest::newRow("200 %, 192 dpi") << 7.5f << 7.5f;
        QTest::newRow("120 dpi across, 110 dpi down") << 12.0f << 1440.0f / 110;
    }
    void neighboursMeetInPixels() {
        QFETCH(float, twipsPerPixelX);
        QFETCH(float, twipsPerPixelY);
        const TwipScale scale(twipsPerPixelX, twipsPerPixelY);
        QStringList apart;
        for (const int start : kStarts) {
            for (const int length : kLengths) {
                // Side by side, then one above the other, each pair meeting exactly.
                const QRect left = scale.ToPixels({start, 0, length, 255});
                const QRect right = scale.ToPixels({start + length, 0, 255, 255});
                const QRect upper = scale.ToPixels({0, start, 255, length});
                const QRect lower = scale.ToPixels({0, start + length, 255, 255});
                if (left.x() + left.width() != right.x() ||
                    upper.y() + upper.height() != lower.y()) {
                    apart << QStringLiteral("%1 + %2").arg(start).arg(length);
                }
            }
        }
        QVERIFY2(apart.isEmpty(), qPrintable(QStringLiteral("%1 pairs apart, first %2")
                                                 .arg(apart.size())
                                                 .arg(apart.mid(0, 3).join(QStringLiteral(", ")))));
    }

    void everyZoomStepRoundsEveryTwipToTheNearestPixel_data() { AddZoomStepRows(); }
    void everyZoomStepRoundsEveryTwipToTheNearestPixel() {
        QFETCH(int, zoom);
        const TwipScale scale(15, 15, zoom);
        QStringList wrong;
        // Beyond the layout on both sides, through every place a window or a control can take.
        for (int twips = -20000; twips <= 20000; ++twips) {
            const int expected = ExactPixels(twips, zoom);
            if (scale.ToPixelsX(twips) != expected || scale.ToPixelsY(twips) != expected) {
                wrong << QStringLiteral("%1 twips: %2, not %3")
                             .arg(twips)
                             .arg(scale.ToPixelsX(twips))
                             .arg(expected);
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 wrong, first %2")
                                                 .arg(wrong.size())
                                                 .arg(wrong.mid(0, 3).join(QStringLiteral("; ")))));
        // And back: a pixel is the same twips for the same pixel.
        for (int pixels = -3000; pixels <= 3000; ++pixels) {
            QCOMPARE(scale.ToPixelsX(scale.ToTwipsX(pixels)), pixels);
        }
    }

    void zoomedNeighboursMeetInPixels_data() { AddZoomStepRows(); }
    void zoomedNeighboursMeetInPixels() {
        QFETCH(int, zoom);
        const TwipScale scale(15, 15, zoom);
        for (const int start : kStarts) {
            for (const int length : kLengths) {
                const QRect left = scale.ToPixels({start, 0, length, 255});
                const QRect right = scale.ToPixels({start + length, 0, 255, 255});
                QCOMPARE(left.x() + left.width(), right.x());
            }
        }
    }

    void edgesAreTheRoundedCorners_data() {
        QTest::addColumn<float>("twipsPerPixel");
        QTest::addColumn<QRect>("pixels");  // of the rectangle at 90, 90, 90 wide, 255 high
        QTest::newRow("100 %") << 15.0f << QRect(6, 6, 6, 17);
        // Left 7.5 and right 15 give 8 and 15, where the width alone would round 7.5 to 8.
        QTest::newRow("125 %") << 12.0f << QRect(8, 8, 7, 21);
        // Bottom 34.5 goes to the even 34, where the height alone would round 25.5 to 26.
        QTest::newRow("150 %") << 10.0f << QRect(9, 9, 9, 25);
    }
    void edgesAreTheRoundedCorners() {
        QFETCH(float, twipsPerPixel);
        QFETCH(QRect, pixels);
        QCOMPARE(TwipScale(twipsPerPixel, twipsPerPixel).ToPixels({90, 90, 90, 255}), pixels);
    }

    void wholePixelsKeepTheirSizes() {
        const TwipScale scale(15, 15);
        QCOMPARE(scale.ToPixels({120, 240, 255, 255}), QRect(8, 16, 17, 17));
        QCOMPARE(scale.ToPixels({2760, 1440, 1335, 375}), QRect(184, 96, 89, 25));
        QCOMPARE(scale.ToPixels({-1200, -15, 4335, 270}), QRect(-80, -1, 289, 18));
    }
};

}  // namespace corvil::test

QTEST_MAIN(corvil::test::TwipsTest)
#include "twips_test.moc"
