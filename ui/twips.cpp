// Twips (1/1440 inch), the unit of every place and size in the layout, and their screen pixels.
#include "ui/twips.h"

#include <QScreen>

#include "core/numeric_text.h"

namespace corvil {

namespace {

constexpr float kTwipsPerInch = 1440;

}  // namespace

int CentredStart(double outerTwips, double innerTwips) {
    return RoundToInt32(outerTwips - innerTwips) / 2;
}

TwipScale::TwipScale(float twipsPerPixelX, float twipsPerPixelY)
    : twipsPerPixelX_(twipsPerPixelX), twipsPerPixelY_(twipsPerPixelY) {}

TwipScale TwipScale::ForScreen(const QScreen* screen, int zoomPercent) {
    // One division, so that 100 % gives exactly the screen's own factors.
    const auto perPixel = [zoomPercent](qreal dotsPerInch) {
        return kTwipsPerInch * static_cast<float>(kNormalZoom) /
               (static_cast<float>(dotsPerInch) * static_cast<float>(zoomPercent));
    };
    return TwipScale(perPixel(screen->logicalDotsPerInchX()),
                     perPixel(screen->logicalDotsPerInchY()));
}

int TwipScale::ToPixelsX(double twips) const {
    return RoundToInt32(twips / twipsPerPixelX_);
}

int TwipScale::ToPixelsY(double twips) const {
    return RoundToInt32(twips / twipsPerPixelY_);
}

QPoint TwipScale::ToPixels(double left, double top) const {
    return {ToPixelsX(left), ToPixelsY(top)};
}

QRect TwipScale::ToPixels(const TwipRect& rect) const {
    // Each edge from its own rounded corner, so that rectangles that meet in twips meet in pixels
    // also where a twip is a fraction of a pixel.
    const int left = ToPixelsX(rect.left);
    const int top = ToPixelsY(rect.top);
    const int right = ToPixelsX(static_cast<double>(rect.left) + rect.width);
    const int bottom = ToPixelsY(static_cast<double>(rect.top) + rect.height);
    return {left, top, right - left, bottom - top};
}

float TwipScale::ToTwipsX(int pixels) const {
    return static_cast<float>(pixels) * twipsPerPixelX_;
}

float TwipScale::ToTwipsY(int pixels) const {
    return static_cast<float>(pixels) * twipsPerPixelY_;
}

}  // namespace corvil
