// The game's own keys in the settings file: the one read at start-up, the best time when an attack
// is won, and the window's place and zoom written at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/zoom.h"

namespace corvil {

// The window's outer corner, in the screen's twips.
struct ScreenPlace {
    double left = 0;
    double top = 0;
};

struct StartupSettings {
    // Where the window stood; nothing when no place is stored, and the window is centred.
    std::optional<ScreenPlace> place;
    // The best time in tenths as stored, whether or not a place is; the time attack decides
    // whether it is one.
    std::int32_t bestTimeTenths = 0;
    int zoomPercent = kNormalZoom;
};

class GameSettings {
  public:
    // The settings of the game whose executable is `executable`.
    explicit GameSettings(std::filesystem::path executable);

    // Everything the game takes from the file, read before the window is built, in one read as
    // the shut-down writes them in one: one wait at most for a lock that another program holds,
    // and a place read as it was written.
    StartupSettings ReadAtStartUp();
    // At an attack won in `tenths`: reads the best time stored, within the same locked write that
    // stores the new one where it beats that one (another copy of the game may have stored a
    // better one since start-up), and gives the one read, in tenths (kNoBestTime when none).
    std::int32_t KeepBestTime(std::int32_t tenths) const;
    // The place and the zoom, in one write, so that no kill or other copy can pair one place's
    // left with another's top, or a place with another's zoom. Without a place (the platform
    // does not tell where the window stands) the stored one is kept.
    void SaveWindow(std::optional<ScreenPlace> place, int zoomPercent);

  private:
    std::filesystem::path executable_;
    // Whether the file holds a zoom, which each save then keeps up to date.
    bool zoomStored_ = false;
};

}  // namespace corvil
