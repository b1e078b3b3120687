// The settings file: one INI file named after the executable, read and written one value at a time.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvil {

// The path of the running executable, as the kernel reports it through `link`; empty when that
// cannot be read. Without a path there is no settings file: reads give "" and writes do nothing.
std::filesystem::path RunningExecutable(const std::filesystem::path& link = "/proc/self/exe");

// The settings file of `executable`: its directory, one separator, its name without extension
// and ".ini". A root directory already ends with the separator and gets no second one.
std::filesystem::path SettingsFileBeside(const std::filesystem::path& executable);

// The settings file that `executable` uses: the one beside it, unless that directory cannot be
// written and holds no writable settings file; then the same name in the player's configuration
// directory ($XDG_CONFIG_HOME/corvil, by default ~/.config/corvil).
std::filesystem::path SettingsFileFor(const std::filesystem::path& executable);

// The text that reads of `file` see: its contents, with a rewrite in place that a kill cut short
// finished when its record of the new text is whole, and undone when not; nothing when the file
// cannot be read.
std::optional<std::string> ReadSettingsText(const std::filesystem::path& file);

// The value of `key` in `section` of `file`, at most 510 characters, cut at the first NUL and
// without spaces at either end; "" when the file, the section or the key is missing.
std::string ReadIniString(const std::filesystem::path& file, std::string_view section,
                          std::string_view key);

// Stores `value` under `key` in `section` of `file`, creating what is missing and leaving every
// other line as it was. Atomic and serialised against other writers; a failure is silent, and a
// write that cannot have the lock within two seconds is skipped.
void WriteIniString(const std::filesystem::path& file, std::string_view section,
                    std::string_view key, std::string_view value);

// The game's two operations on its own settings file; the path is worked out anew at every call.
// SetIniString writes to SettingsFileFor(executable). GetIniString reads a key from that file
// and, where it does not hold the key, from the file beside the executable, so that a file there
// that the game cannot write still gives its values until the player's own file holds newer ones.
std::string GetIniString(std::string_view section, std::string_view key,
                         const std::filesystem::path& executable = RunningExecutable());
void SetIniString(std::string_view section, std::string_view key, std::string_view value,
                  const std::filesystem::path& executable = RunningExecutable());

}  // namespace corvil
