// The settings store's public calls: an INI file's values, and an executable's settings file.
// No call throws: a failure reads as a missing file, or as a write that did not happen.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_paths.h"

namespace corvil {

// The text that reads of `file` see: its contents, with a rewrite in place that a kill cut short
// finished when its record of the new text is whole, and undone when not, unless someone changed
// the file since; nothing when the file cannot be read. The read waits, at most two seconds, for
// a writer to finish, so that it never meets a text half written.
std::optional<std::string> ReadSettingsText(const std::filesystem::path& file) noexcept;

// The value of `key` in `section` of `file`, at most 510 characters, cut at the first NUL and
// without spaces at either end; "" when the file, the section or the key is missing.
std::string ReadIniString(const std::filesystem::path& file, std::string_view section,
                          std::string_view key) noexcept;

// The values of `keys` in `section` of `file`, each as ReadIniString reads it, all from one read
// under one lock, so that values written together are read together; nothing for a key that the
// file does not hold, and for every key when it cannot be read.
std::vector<std::optional<std::string>> ReadIniStrings(
    const std::filesystem::path& file, std::string_view section,
    const std::vector<std::string_view>& keys) noexcept;

struct IniValue {
    std::string_view key;
    std::string_view value;
};

// Stores each value under its key in `section` of `file`, in order, creating what is missing and
// leaving every other line as it was: one atomic write, serialised against other writers and
// readers. False when the file does not hold the values afterwards: when one of them cannot be
// stored, the file cannot be written, the text would grow past what a read takes, or the lock
// stays taken for two seconds; the file is then left as it was. A file read-only even for its
// owner, or another user's, is not written.
bool WriteIniStrings(const std::filesystem::path& file, std::string_view section,
                     const std::vector<IniValue>& values) noexcept;
bool WriteIniString(const std::filesystem::path& file, std::string_view section,
                    std::string_view key, std::string_view value) noexcept;

// What to store under a key, from the value the file holds at that moment: a value, or nothing to
// leave the file as it is.
using IniUpdate = std::function<std::optional<std::string>(const std::string& held)>;

struct IniUpdated {
    std::optional<std::string> held;  // the value read under the lock; nothing when unread
    bool saved = false;               // whether the file holds what `decide` chose
};

// Reads `key` in `section` of `file` and stores what `decide` makes of it, within one locked write,
// so that no other writer comes between the read and the write. A file that does not hold the key
// gives `missing`.
IniUpdated UpdateIniString(const std::filesystem::path& file, std::string_view section,
                           std::string_view key, std::string_view missing,
                           const IniUpdate& decide) noexcept;

// The game's operations on its own settings file; the path is worked out anew at every call.
// SetIniStrings writes to SettingsFileFor(executable), all its values in one write; when they are
// not saved, it says so in one line on standard error, naming the keys and the file it tried.
// GetIniString reads a key from that file and, where it does not hold the key, from the file
// beside the executable, so that a file there that the game does not write still gives its values
// until the player's own file holds newer ones. GetIniStrings reads several keys so, with one read
// of each file. UpdateIniString stores what `decide` makes of the value held, as SetIniStrings
// stores (read as GetIniString reads it, within the write), says so when that is not saved, and
// gives the value held.
std::string GetIniString(std::string_view section, std::string_view key,
                         const std::filesystem::path& executable = RunningExecutable()) noexcept;
std::vector<std::string> GetIniStrings(
    std::string_view section, const std::vector<std::string_view>& keys,
    const std::filesystem::path& executable = RunningExecutable()) noexcept;
void SetIniStrings(std::string_view section, const std::vector<IniValue>& values,
                   const std::filesystem::path& executable = RunningExecutable()) noexcept;
void SetIniString(std::string_view section, std::string_view key, std::string_view value,
                  const std::filesystem::path& executable = RunningExecutable()) noexcept;
std::string UpdateIniString(std::string_view section, std::string_view key, const IniUpdate& decide,
                            const std::filesystem::path& executable = RunningExecutable()) noexcept;

}  // namespace corvil
