// Small services the forms share: dragging a control, closing the other forms, pixels to twips.
#pragma once

#include <cstdint>

#include <QPoint>
#include <QString>

#include "core/board_input.h"

class QWidget;

namespace corvil {

// Lets the player drag `control` with the left button, which went down on it at `grabOffset`
// (pixels inside the control): the control follows the pointer, keeping that offset, and the
// call returns once the button is released. Other events, timer ticks among them, go on. With
// `holdEnds`, for a finger, holding still for kTouchHoldMs ends the drag as well.
DragOutcome DragControl(QWidget* control, QPoint grabOffset, bool holdEnds = false);

// Whether the pointer has travelled far enough from where it went down to count as moved.
bool TravelledFar(QPoint from, QPoint to);

// Closes every top-level window whose object name differs from `name` (case matters). Each
// window's own close handling runs before the next is closed.
void UnloadOtherForms(const QString& name);

// Centres the top-level `window` on its screen by its outer size, now and, on a platform that
// frames windows only once they are shown, once more when its frame is first known.
void CentreOnScreen(QWidget* window);

// `pixels` screen pixels as whole twips, halves to even, with the screen's factors.
std::int32_t PixelToTwip(float twipsPerPixel, int pixels);
std::int32_t PixelToTwipX(int pixels);
std::int32_t PixelToTwipY(int pixels);

}  // namespace corvil
