// The player's own directories by the XDG base directory rules.
#include "settings/user_directories.h"

#include <cstdlib>

namespace corvil {

std::optional<std::filesystem::path> UserDirectory(const char* variable,
                                                   std::string_view underHome) {
    namespace fs = std::filesystem;
    const char* named = std::getenv(variable);
    if (named != nullptr && fs::path(named).is_absolute()) {
        return fs::path(named);
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && fs::path(home).is_absolute()) {
        return fs::path(home) / fs::path(underHome);
    }
    return std::nullopt;
}

}  // namespace corvil
