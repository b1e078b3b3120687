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
    TwipScale(float twipsPerPixelX, float twipsPerPixelY);
    // 1440 twips to the inch over the screen's logical dots per inch: 15 at 96 dpi. At a zoom of
    // `zoomPercent`, a twip covers that much more of the screen: 7.5 at 96 dpi and 200 %.
    static TwipScale ForScreen(const QScreen* screen, int zoomPercent = kNormalZoom);

    float twipsPerPixelX() const { return twipsPerPixelX_; }
    float twipsPerPixelY() const { return twipsPerPixelY_; }

    int ToPixelsX(double twips) const;
    int ToPixelsY(double twips) const;
    QPoint ToPixels(double left, double top) const;
    // The pixels of a rectangle: each edge rounded on its own, the size the distance between them.
    QRect ToPixels(const TwipRect& rect) const;
    float ToTwipsX(int pixels) const;
    float ToTwipsY(int pixels) const;

  private:
    float twipsPerPixelX_;
    float twipsPerPixelY_;
};

}  // namespace corvil
