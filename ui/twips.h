// Twips (1/1440 inch), the unit of every place and size in the layout, and their screen pixels.
#pragma once

#include <QRect>

#include "core/twip_geometry.h"
#include "core/zoom.h"

class QScreen;

namespace corvil {

// Where an inner length starts when centred in an outer one, in twips: the difference rounded
// (halves to even), then halved toward zero, so 995 gives 497 and -995 gives -497.
int CentredStart(double outerTwips, double innerTwips);

// The one place where twips become pixels and back.
class TwipScale {
  public:
    // A screen's twips per pixel, and the zoom at which the layout is drawn on it.
    TwipScale(float twipsPerPixelX, float twipsPerPixelY, int zoomPercent = kNormalZoom);
    // 1440 twips to the inch over the screen's logical dots per inch: 15 at 96 dpi. At a zoom of
    // `zoomPercent`, a twip covers that much more of the screen: 7.5 pixels at 96 dpi and 200 %.
    static TwipScale ForScreen(const QScreen* screen, int zoomPercent = kNormalZoom);

    // The screen's own factors, whatever the zoom.
    float twipsPerPixelX() const { return twipsPerPixelX_; }
    float twipsPerPixelY() const { return twipsPerPixelY_; }
    int zoomPercent() const { return zoomPercent_; }

    int ToPixelsX(double twips) const;
    int ToPixelsY(double twips) const;
    QPoint ToPixels(double left, double top) const;
    // The pixels of a rectangle: each edge rounded on its own, the size the distance between them.
    QRect ToPixels(const TwipRect& rect) const;
    float ToTwipsX(int pixels) const;
    float ToTwipsY(int pixels) const;

  private:
    // Pixels from twips and back, worked out so that a place that lies exactly halfway between
    // two pixels at some zoom is found to, and rounded to even like every other half.
    double ToPixelsExact(double twips, float twipsPerPixel) const;
    float ToTwipsExact(int pixels, float twipsPerPixel) const;

    float twipsPerPixelX_;
    float twipsPerPixelY_;
    int zoomPercent_;
};

}  // namespace corvil
