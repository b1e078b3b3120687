// The main window's place and zoom on the screen: where it opens, the place it leaves, and a zoom
// step that keeps the window whole on the screen.
#include "ui/WindowPlace.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <QGuiApplication>
#include <QWidget>

#include "ui/layout.h"
#include "ui/reachable_place.h"
#include "ui/screen_fit.h"
#include "ui/window_services.h"
#include "ui/window_zoom.h"

namespace corvil {

namespace {

// The X protocol's window coordinates are 16-bit; a stored position beyond them would wrap.
constexpr int kFarthestWindowPixel = std::numeric_limits<std::int16_t>::max();

}  // namespace

WindowPlace::WindowPlace(QWidget& window, int zoomPercent)
    : window_(window),
      screenScale_(TwipScale::ForScreen(QGuiApplication::primaryScreen())),
      scale_(screenScale_) {
    WindowZoom& zoom = WindowZoom::Instance();
    zoom.SetPercent(zoomPercent);
    scale_ = zoom.Scale(QGuiApplication::primaryScreen());
}

void WindowPlace::OpenAt(const std::optional<ScreenPlace>& stored) {
    if (!stored) {
        CentreOnScreen(&window_);
        return;
    }
    const QPoint corner(std::clamp(screenScale_.ToPixelsX(stored->left), -kFarthestWindowPixel,
                                   kFarthestWindowPixel),
                        std::clamp(screenScale_.ToPixelsY(stored->top), -kFarthestWindowPixel,
                                   kFarthestWindowPixel));
    // A place left by a screen that is gone would put the window out of the player's reach.
    if (TitleBarReachable(window_, corner)) {
        window_.move(corner);
    } else {
        CentreOnScreen(&window_);
    }
}

std::optional<ScreenPlace> WindowPlace::Place() const {
    // A Wayland compositor places windows itself and tells no client where.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        return std::nullopt;
    }
    const QPoint corner = window_.frameGeometry().topLeft();
    return ScreenPlace{screenScale_.ToTwipsX(corner.x()), screenScale_.ToTwipsY(corner.y())};
}

void WindowPlace::ChangeZoom(ZoomChange change, const std::function<void()>& layOut) {
    WindowZoom& zoom = WindowZoom::Instance();
    const int percent = ZoomedTo(zoom.percent(), change);
    if (percent == zoom.percent()) {
        return;
    }
    const QRect area = AvailableArea(window_);
    const TwipScale next = TwipScale::ForScreen(QGuiApplication::primaryScreen(), percent);
    const QSize outer =
        QSize(next.ToPixelsX(layout::kClientWidth), next.ToPixelsY(layout::kClientHeight))
            .grownBy(FrameMargins(window_));
    // A step the screen cannot hold whole is beyond the largest one for this screen.
    if (percent > zoom.percent() && !FitsInside(outer, area)) {
        return;
    }
    const QPoint corner = window_.frameGeometry().topLeft();
    zoom.SetPercent(percent);
    scale_ = zoom.Scale(QGuiApplication::primaryScreen());
    layOut();
    // The corner stays while the whole window fits there; else the window moves the least.
    const QPoint kept = KeptInside(QRect(corner, window_.frameGeometry().size()), area);
    if (window_.frameGeometry().topLeft() != kept) {
        window_.move(window_.pos() + kept - window_.frameGeometry().topLeft());
    }
}

}  // namespace corvil
