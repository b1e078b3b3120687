// The choice of Qt's platform in a Wayland session, made before the application starts.
#pragma once

namespace corvil {

// True when the game should run through the session's X server: a Wayland session that offers
// one (XWayland: both displays named) and no platform chosen by the player. A Wayland compositor
// decides where every window goes and tells no program, so natively the game could neither put
// its window back where it was nor learn where it is. Each argument is the variable's value, null
// when it is not set; an empty value counts as not set, as it does for Qt.
bool RunThroughXWayland(const char* waylandDisplay, const char* display,
                        const char* chosenPlatform);

// Asks Qt for its X11 platform ("xcb") when RunThroughXWayland holds for this process's
// WAYLAND_DISPLAY, DISPLAY and QT_QPA_PLATFORM. Call it before the application object is made.
void ChooseXWaylandWhenOffered();

}  // namespace corvil
