// The zoom that every window of the game is drawn at, on top of the screen's own scale.
#pragma once

#include <QFont>
#include <QObject>

#include "core/zoom.h"
#include "ui/fonts.h"
#include "ui/twips.h"

class QScreen;
class QWidget;

namespace corvil {

// One for the whole program. A window lays itself out with Scale() and takes its fonts from
// Font(); one that stays open while the player zooms listens to `changed` and lays itself out
// again. Sizes stated in screen pixels (a border, a line) are first turned into twips by the
// screen's own factors (PixelToTwipX, PixelToTwipY) and then into pixels by Scale(), so that they
// grow with the rest.
class WindowZoom : public QObject {
    Q_OBJECT

  public:
    static WindowZoom& Instance();

    int percent() const { return percent_; }
    // Takes `percent` (one of kZoomSteps) as the application's default face too, and tells the
    // windows when it differs.
    void SetPercent(int percent);

    // Twips to pixels on `screen` at this zoom: what every place and size of a window comes from.
    TwipScale Scale(const QScreen* screen) const;
    // The face as the fonts table asks for it, at this zoom.
    QFont Font(const fonts::FontSpec& wanted) const;
    // The program's default face at this zoom, for a window and the controls that set no face.
    QFont DefaultFont() const;
    // Gives a top-level window the default face at this zoom.
    void ApplyDefaultFont(QWidget& window) const;

  signals:
    void changed(int percent);

  private:
    explicit WindowZoom(QObject* parent);

    int percent_ = kNormalZoom;
};

}  // namespace corvil
