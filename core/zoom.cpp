// The zoom steps the windows can be drawn at, how the zoom keys move between them, and the text
// that keeps the chosen step in the settings file.
#include "core/zoom.h"

#include <algorithm>
#include <charconv>

namespace corvil {

int ZoomedTo(int percent, ZoomChange change) {
    switch (change) {
        case ZoomChange::In: {
            const auto* larger = std::upper_bound(kZoomSteps.begin(), kZoomSteps.end(), percent);
            return larger == kZoomSteps.end() ? kZoomSteps.back() : *larger;
        }
        case ZoomChange::Out: {
            const auto* notSmaller =
                std::lower_bound(kZoomSteps.begin(), kZoomSteps.end(), percent);
            return notSmaller == kZoomSteps.begin() ? kZoomSteps.front() : *(notSmaller - 1);
        }
        case ZoomChange::Reset:
            break;
    }
    return kNormalZoom;
}

int ZoomFromSetting(std::string_view text) {
    int percent = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, percent);
    const bool whole = !text.empty() && error == std::errc() && stop == end;
    if (whole && std::find(kZoomSteps.begin(), kZoomSteps.end(), percent) != kZoomSteps.end()) {
        return percent;
    }
    return kNormalZoom;
}

std::string ZoomSetting(int percent) {
    return std::to_string(percent);
}

}  // namespace corvil
