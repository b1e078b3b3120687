// Whether a stored window place can still be reached on the screens attached today.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class QWidget;

namespace corvil {

// True when some part of the title bar, the top `titleBarHeight` rows of the window's outer
// `frame`, lies on one of `availableAreas` (each screen less its panels): there the player can take
// hold of the window and move it. A height below one counts as one row.
bool TitleBarReachable(const QRect& frame, int titleBarHeight, const QList<QRect>& availableAreas);

// The same for the top-level `window` with its outer corner at `corner`, on the screens attached
// now. Until a window manager has framed the window, its title bar is taken to be as high as the
// style draws one.
bool TitleBarReachable(const QWidget& window, QPoint corner);

}  // namespace corvil
