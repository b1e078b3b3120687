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

TwipScale::TwipScale(float twipsPerPixelX, float twipsPerPixelY, int zoomPercent)
    : twipsPerPixelX_(twipsPerPixelX), twipsPerPixelY_(twipsPerPixelY), zoomPercent_(zoomPercent) {}

TwipScale TwipScale::ForScreen(const QScreen* screen, int zoomPercent) {
    return TwipScale(kTwipsPerInch / static_cast<float>(screen->logicalDotsPerInchX()),
                     kTwipsPerInch / static_cast<float>(screen->logicalDotsPerInchY()),
                     zoomPercent);
}

// For whole twips each product below is exact in a double, and so is a quotient that is a whole
// or half pixel. At 100 % these are the plain twips / factor and pixels * factor, to the last bit.
double TwipScale::ToPixelsExact(double twips, float twipsPerPixel) const {
    if (zoomPercent_ == kNormalZoom) {
        return twips / static_cast<double>(twipsPerPixel);
    }
    return twips * zoomPercent_ / (static_cast<double>(twipsPerPixel) * kNormalZoom);
}

float TwipScale::ToTwipsExact(int pixels, float twipsPerPixel) const {
    return static_cast<float>(static_cast<double>(pixels) * twipsPerPixel * kNormalZoom /
                              zoomPercent_);
}

int TwipScale::ToPixelsX(double twips) const {
    return RoundToInt32(ToPixelsExact(twips, twipsPerPixelX_));
}

int TwipScale::ToPixelsY(double twips) const {
    return RoundToInt32(ToPixelsExact(twips, twipsPerPixelY_));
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
    return ToTwipsExact(pixels, twipsPerPixelX_);
}

float TwipScale::ToTwipsY(int pixels) const {
    return ToTwipsExact(pixels, twipsPerPixelY_);
}

}  // namespace corvil
