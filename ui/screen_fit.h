// Where a window goes so that it stays whole on the screen: inside the screen's available area,
// moved the least, and beside another window where the area has room for both.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace corvil {

// Whether a window of outer size `outer` fits inside `area` at all.
bool FitsInside(QSize outer, const QRect& area);

// The outer top-left corner nearest to `frame`'s own that puts the whole frame inside `area`;
// a frame larger than the area keeps its top-left corner on the area's, so that its title bar
// stays in reach.
QPoint KeptInside(const QRect& frame, const QRect& area);

// The outer top-left corner for a window of outer size `outer` beside `neighbour` inside `area`:
// on its right, else its left, else below, else above it, each as near the neighbour's own top
// or left edge as the area allows; over the neighbour, kept inside the area, where no side has
// room.
QPoint BesideOrOver(const QRect& neighbour, QSize outer, const QRect& area);

// The available area (the screen less its panels) of the screen `window` stands on.
QRect AvailableArea(const QWidget& window);

// Moves the top-level `window` so that its frame's outer corner comes to `corner`, also before
// the window manager has framed it.
void MoveFrameTo(QWidget& window, QPoint corner);

// The window manager's frame around the top-level `window`: nothing until it has framed it.
QMargins FrameMargins(const QWidget& window);

}  // namespace corvil
