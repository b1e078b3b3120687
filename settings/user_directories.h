// The player's own directories by the XDG base directory rules, which the settings file and the
// records database both follow.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace corvil {

// The directory that the environment variable `variable` names (XDG_CONFIG_HOME, XDG_DATA_HOME),
// or else `underHome` below $HOME (".config", ".local/share"). Only an absolute path counts;
// nothing when neither names one.
std::optional<std::filesystem::path> UserDirectory(const char* variable,
                                                   std::string_view underHome);

}  // namespace corvil
