// The choice of Qt's platform in a Wayland session, made before the application starts.
#include "ui/platform_choice.h"

#include <cstdlib>

namespace corvil {

namespace {

bool IsSet(const char* value) {
    return value != nullptr && *value != '\0';
}

}  // namespace

bool RunThroughXWayland(const char* waylandDisplay, const char* display,
                        const char* chosenPlatform) {
    return IsSet(waylandDisplay) && IsSet(display) && !IsSet(chosenPlatform);
}

void ChooseXWaylandWhenOffered() {
    if (RunThroughXWayland(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"),
                           std::getenv("QT_QPA_PLATFORM"))) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
}

}  // namespace corvil
