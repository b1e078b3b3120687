// Where settings files lie: beside the executable, or in the player's configuration folder, and
// which of them the game writes.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>

namespace corvil {

// The path of the running executable, as the kernel reports it through `link`; empty when that
// cannot be read. Without a path there is no settings file: reads give "" and writes do nothing.
std::filesystem::path RunningExecutable(
    const std::filesystem::path& link = "/proc/self/exe") noexcept;

// The settings file of `executable`: its directory, one separator, its name without extension
// and ".ini". A root directory already ends with the separator and gets no second one.
std::filesystem::path SettingsFileBeside(const std::filesystem::path& executable) noexcept;

// The settings file that `executable` writes: the one beside it, unless that directory cannot be
// written and holds no writable settings file, or the file there is one the game leaves as it is
// (read-only, even for its owner, or another user's), or it lies under /usr; then the same name in
// the player's configuration directory ($XDG_CONFIG_HOME/corvil, by default ~/.config/corvil). An
// executable under /usr always uses the player's own file, for root too: there without a
// configuration directory, the path is empty and nothing is written; elsewhere the file beside it
// is tried.
std::filesystem::path SettingsFileFor(const std::filesystem::path& executable) noexcept;

// The folder that holds `file`, "." for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& file);

// The file that `path` names once symbolic links are followed, so that a write replaces the
// link's target and leaves the link in place. Nothing for a loop of links.
std::optional<std::filesystem::path> FollowLinks(std::filesystem::path path);

// Whether the game leaves `status`'s file as it is: one its owner made read-only (no write
// permission for anyone), one it may not write, or another user's, which a replacement would
// take from them. Root writes a player's file and keeps its owner.
bool LeftAsItIs(const std::filesystem::path& file, const struct stat& status);

}  // namespace corvil
