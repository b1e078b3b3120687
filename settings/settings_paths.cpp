// Where settings files lie: beside the executable, or in the player's configuration folder, and
// which of them the game writes.
#include "settings/settings_paths.h"

#include <unistd.h>

#include <iterator>
#include <string>
#include <system_error>

#include "settings/user_directories.h"

namespace corvil {
namespace {

namespace fs = std::filesystem;

// Symbolic links followed before giving up on a path, as the kernel does.
constexpr int kLinkHops = 40;

// Whether `path` lies under /usr, which may be read-only and is shared by every machine that
// mounts it: a program installed there keeps nothing of its own beside itself.
bool IsUnderUsr(const fs::path& path) {
    const fs::path normal = path.lexically_normal();
    auto component = normal.begin();
    return normal.is_absolute() && component != normal.end() && ++component != normal.end() &&
           *component == "usr" && std::next(component) != normal.end();
}

}  // namespace

fs::path FolderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

std::optional<fs::path> FollowLinks(fs::path path) {
    for (int hop = 0; hop < kLinkHops; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) {
            return path;
        }
        const fs::path target = fs::read_symlink(path, error);
        if (error) {
            return std::nullopt;
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return std::nullopt;
}

bool LeftAsItIs(const fs::path& file, const struct stat& status) {
    return (status.st_mode & 0222) == 0 || (geteuid() != 0 && status.st_uid != geteuid()) ||
           access(file.c_str(), W_OK) != 0;
}

fs::path RunningExecutable(const fs::path& link) noexcept try {
    std::error_code error;
    return fs::read_symlink(link, error);
} catch (...) {
    return {};
}

fs::path SettingsFileBeside(const fs::path& executable) noexcept try {
    if (!executable.has_filename()) {
        return {};
    }
    const std::string name = executable.stem().string() + ".ini";
    std::string directory = executable.parent_path().string();
    if (directory.empty()) {
        return name;
    }
    if (!directory.ends_with('/')) {
        directory += '/';
    }
    return directory + name;
} catch (...) {
    return {};
}

fs::path SettingsFileFor(const fs::path& executable) noexcept try {
    const fs::path beside = SettingsFileBeside(executable);
    if (beside.empty()) {
        return beside;
    }
    const bool installed = IsUnderUsr(beside);
    const fs::path directory = FolderOf(beside);
    // A file there that gives its values but is not to be written sends the writes to the
    // player's own file; one that cannot even be read stays the file tried, and reported.
    struct stat status {};
    const bool read_only = stat(beside.c_str(), &status) == 0 &&
                           access(beside.c_str(), R_OK) == 0 && LeftAsItIs(beside, status);
    if (!installed && !read_only &&
        (access(directory.c_str(), W_OK | X_OK) == 0 || access(beside.c_str(), W_OK) == 0)) {
        return beside;
    }
    const std::optional<fs::path> configuration = UserDirectory("XDG_CONFIG_HOME", ".config");
    if (!configuration) {
        return installed ? fs::path() : beside;
    }
    return *configuration / "corvil" / beside.filename();
} catch (...) {
    return {};
}

}  // namespace corvil
