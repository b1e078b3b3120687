// The main window's place and zoom on the screen: where it opens, the place it leaves, and a zoom
// step that keeps the window whole on the screen.
#include "ui/WindowPlace.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <QGuiApplication>
#include <QWidget>

#include "ui/WindowZoom.h"
#include "ui/layout.h"
#include "ui/reachable_place.h"
#include "ui/screen_fit.h"
#include "ui/window_services.h"

namespace corvil {

namespace {

// The X protocol's window coordinates are 16-bit; a stored position beyond them would wrap.
constexpr int kFarthestWindowPixel = std::numeric_limits<std::int16_t>::max();

// The main window's size at `percent` with the window manager's frame, once it has one.
QSize OuterSize(const QWidget& window, int percent) {
    const TwipScale scale = TwipScale::ForScreen(QGuiApplication::primaryScreen(), percent);
    return QSize(scale.ToPixelsX(layout::kClientWidth), scale.ToPixelsY(layout::kClientHeight))
        .grownBy(FrameMargins(window));
}

// `percent`, or the largest step below it at which the window fits the screen whole: a zoom kept
// from a larger screen opens at what this one holds, as Ctrl++ would stop there.
int FittingZoom(const QWidget& window, int percent) {
    const QRect area = AvailableArea(window);
    while (percent > kNormalZoom && !FitsInside(OuterSize(window, percent), area)) {
        percent = ZoomedTo(percent, ZoomChange::Out);
    }
    return percent;
}

}  // namespace

WindowPlace::WindowPlace(QWidget& window, int zoomPercent)
    : window_(window),
      screenScale_(TwipScale::ForScreen(QGuiApplication::primaryScreen())),
      scale_(screenScale_) {
    WindowZoom& zoom = WindowZoom::Instance();
    // The settings file keeps the stored step until the game ends at the one it opened at.
    zoom.SetPercent(FittingZoom(window_, zoomPercent));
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
    // A step the screen cannot hold whole is beyond the largest one for this screen.
    if (percent > zoom.percent() && !FitsInside(OuterSize(window_, percent), area)) {
        return;
    }
    // Where the player had the window before an earlier step pushed it, unless moved since.
    const QPoint corner = playersCorner_.Wanted(window_.frameGeometry().topLeft()).value();
    zoom.SetPercent(percent);
    scale_ = zoom.Scale(QGuiApplication::primaryScreen());
    layOut();
    // The corner stays while the whole window fits there; else the window moves the least.
    const QPoint kept = KeptInside(QRect(corner, window_.frameGeometry().size()), area);
    if (window_.frameGeometry().topLeft() != kept) {
        window_.move(window_.pos() + kept - window_.frameGeometry().topLeft());
    }
    playersCorner_.PlacedAt(kept);
}

}  // namespace corvil
