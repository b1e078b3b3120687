// Where a window goes so that it stays whole on the screen: inside the screen's available area,
// moved the least, and beside another window where the area has room for both.
#include "ui/screen_fit.h"

#include <algorithm>
#include <array>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace corvil {

namespace {

// The start on one axis nearest to `wanted` that keeps a length inside [first, first + room);
// one longer than the room starts at `first`.
int KeptStart(int wanted, int length, int first, int room) {
    return std::max(first, std::min(wanted, first + room - length));
}

}  // namespace

bool FitsInside(QSize outer, const QRect& area) {
    return outer.width() <= area.width() && outer.height() <= area.height();
}

QPoint KeptInside(const QRect& frame, const QRect& area) {
    return {KeptStart(frame.left(), frame.width(), area.left(), area.width()),
            KeptStart(frame.top(), frame.height(), area.top(), area.height())};
}

QPoint BesideOrOver(const QRect& neighbour, QSize outer, const QRect& area) {
    const int alongTop = KeptStart(neighbour.top(), outer.height(), area.top(), area.height());
    const int alongLeft = KeptStart(neighbour.left(), outer.width(), area.left(), area.width());
    const std::array<QPoint, 4> sides{
        QPoint(neighbour.left() + neighbour.width(), alongTop),
        QPoint(neighbour.left() - outer.width(), alongTop),
        QPoint(alongLeft, neighbour.top() + neighbour.height()),
        QPoint(alongLeft, neighbour.top() - outer.height()),
    };
    for (const QPoint& corner : sides) {
        if (area.contains(QRect(corner, outer))) {
            return corner;
        }
    }
    const QRect over(neighbour.center() - QPoint(outer.width() / 2, outer.height() / 2), outer);
    return KeptInside(over, area);
}

QRect AvailableArea(const QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen->availableGeometry();
}

void MoveFrameTo(QWidget& window, QPoint corner) {
    // A window made on the platform but not framed yet would take a move as its client's place.
    if (QWindow* handle = window.windowHandle()) {
        handle->setFramePosition(corner);
    } else {
        window.move(corner);
    }
}

QMargins FrameMargins(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

}  // namespace corvil
