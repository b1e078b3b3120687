// Whether a stored window place can still be reached on the screens attached today.
#include "ui/reachable_place.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace corvil {

// Reduces a window's place to the strip of its title bar and looks for a screen area that the
// strip overlaps. The widget overload collects the measurements from Qt and passes them to the
// rectangle overload, which works on plain numbers.
bool TitleBarReachable(const QRect& frame, int titleBarHeight, const QList<QRect>& availableAreas) {
    const QRect titleBar(frame.topLeft(), QSize(frame.width(), std::max(titleBarHeight, 1)));
    return std::any_of(availableAreas.begin(), availableAreas.end(),
                       [&titleBar](const QRect& area) { return area.intersects(titleBar); });
}

bool TitleBarReachable(const QWidget& window, QPoint corner) {
    const QRect frame = window.frameGeometry();
    // A frame top at 100 and contents at 130 give 30; with no frame yet the difference is 0.
    const int framedTitleBar = window.geometry().top() - frame.top();
    const int titleBarHeight =
        framedTitleBar > 0
            ? framedTitleBar
            : window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    QList<QRect> availableAreas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        availableAreas.append(screen->availableGeometry());
    }
    return TitleBarReachable(QRect(corner, frame.size()), titleBarHeight, availableAreas);
}

}  // namespace corvil
