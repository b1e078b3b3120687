// The game's own keys in the settings file: the one read at start-up, the best time when an attack
// is won, and the window's place and zoom written at the end.
#include "game_settings/game_settings.h"

#include <string_view>
#include <utility>
#include <vector>

#include "core/numeric_text.h"
#include "core/time_attack.h"
#include "core/zoom.h"
#include "settings/settings_file.h"

namespace corvil {

namespace {

constexpr std::string_view kSection = "Data";
constexpr std::string_view kLeftKey = "XPOS";
constexpr std::string_view kTopKey = "YPOS";
constexpr std::string_view kBestTimeKey = "MAX";
constexpr std::string_view kZoomKey = "ZOOM";

}  // namespace

GameSettings::GameSettings(std::filesystem::path executable) : executable_(std::move(executable)) {}

StartupSettings GameSettings::ReadAtStartUp() {
    enum { kLeft, kTop, kBestTime, kZoom };
    const std::vector<std::string> stored =
        GetIniStrings(kSection, {kLeftKey, kTopKey, kBestTimeKey, kZoomKey}, executable_);
    StartupSettings settings;
    zoomStored_ = !stored[kZoom].empty();
    settings.zoomPercent = ZoomFromSetting(stored[kZoom]);
    // A window that never stored a place (as on a native Wayland session) keeps its best time.
    settings.bestTimeTenths = RoundToInt32(LeadingNumber(stored[kBestTime]));
    if (!stored[kLeft].empty()) {
        settings.place = ScreenPlace{LeadingNumber(stored[kLeft]), LeadingNumber(stored[kTop])};
    }
    return settings;
}

std::int32_t GameSettings::KeepBestTime(std::int32_t tenths) const {
    return StoredBestTime(UpdateIniString(
        kSection, kBestTimeKey,
        [tenths](const std::string& held) { return BestTimeToStore(held, tenths); }, executable_));
}

void GameSettings::SaveWindow(std::optional<ScreenPlace> place, int zoomPercent) {
    // The values are views: their texts live until the write.
    std::vector<IniValue> values;
    const std::string left = place ? NumberText(static_cast<float>(place->left)) : std::string();
    const std::string top = place ? NumberText(static_cast<float>(place->top)) : std::string();
    if (place) {
        values.push_back({kLeftKey, left});
        values.push_back({kTopKey, top});
    }
    // A file without the key reads as 100 %: a game never zoomed leaves it as it was.
    const std::string zoom = ZoomSetting(zoomPercent);
    if (zoomStored_ || zoomPercent != kNormalZoom) {
        values.push_back({kZoomKey, zoom});
        zoomStored_ = true;
    }
    if (!values.empty()) {
        SetIniStrings(kSection, values, executable_);
    }
}

}  // namespace corvil
