// The zoom steps the windows can be drawn at, how the zoom keys move between them, and the text
// that keeps the chosen step in the settings file.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace corvil {

// Percent of the layout's own size, on top of the screen's scale. 100 is the layout as it is.
inline constexpr std::array<int, 7> kZoomSteps{100, 125, 150, 175, 200, 250, 300};
inline constexpr int kNormalZoom = 100;

enum class ZoomChange { In, Out, Reset };

// The step that `change` leads to from `percent`: the next larger or smaller step, staying at the
// ends; Reset gives 100. A percent that is no step moves to the nearest step in that direction.
int ZoomedTo(int percent, ZoomChange change);

// The zoom that a stored text names: one of the steps written as a plain decimal number, else 100
// (a missing, malformed or unknown value).
int ZoomFromSetting(std::string_view text);
std::string ZoomSetting(int percent);

}  // namespace corvil
