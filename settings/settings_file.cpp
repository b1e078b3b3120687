// The settings store's public calls: an INI file's values, and an executable's settings file.
#include "settings/settings_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iostream>
#include <optional>
#include <system_error>
#include <utility>

#include "settings/file_contents.h"
#include "settings/file_descriptor.h"
#include "settings/ini_text.h"
#include "settings/rewrite_by_rename.h"
#include "settings/rewrite_in_place.h"
#include "settings/rewrite_record.h"
#include "settings/settings_lock.h"
#include "settings/settings_paths.h"

namespace corvil {
namespace {

namespace fs = std::filesystem;

// The longest value GetPrivateProfileStringA hands over into a buffer of 511 characters.
constexpr std::size_t kLongestValue = 510;

// The value of `key` in `text`, as ReadIniString reads it; nothing when the text does not hold it.
std::optional<std::string> ValueIn(std::string_view text, std::string_view section,
                                   std::string_view key) {
    const std::optional<std::string_view> held = FindIniValue(text, section, key);
    if (!held) {
        return std::nullopt;
    }
    std::string_view value = *held;
    value = value.substr(0, kLongestValue);
    value = value.substr(0, value.find('\0'));
    value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));
    value.remove_suffix(value.size() - (value.find_last_not_of(' ') + 1));
    return std::string(value);
}

// The values of `keys` as `file` holds them, all from one read; nothing for each when the file
// cannot be read.
std::vector<std::optional<std::string>> HeldValues(const fs::path& file, std::string_view section,
                                                   const std::vector<std::string_view>& keys) {
    std::vector<std::optional<std::string>> values(keys.size());
    if (const std::optional<std::string> text = ReadSettingsText(file)) {
        for (std::size_t index = 0; index < keys.size(); ++index) {
            values[index] = ValueIn(*text, section, keys[index]);
        }
    }
    return values;
}

// From the text that readers see now to the text to store; nothing leaves the file as it is.
using TextEdit = std::function<std::optional<std::string>(const std::string& text)>;

// Rewrites `file` with what `edit` makes of its text, in one atomic write, serialised against
// other writers and readers; `edit` runs under the lock. False when the text cannot be stored.
bool EditSettingsText(const fs::path& file, const TextEdit& edit) {
    if (file.empty()) {
        return false;
    }
    const std::optional<fs::path> target = FollowLinks(file);
    if (!target) {
        return false;
    }
    SettingsLock lock;
    if (!lock.LockForWriting(*target)) {
        return false;
    }
    // Opened only under the lock, so that no other writer replaces it meanwhile.
    const FileDescriptor descriptor(
        OpenWithoutWaiting(*target, O_RDWR | O_CREAT | O_NOFOLLOW, 0666));
    if (!descriptor.valid() ||
        (lock.NeedsFileLock() && Lock(descriptor.get(), LOCK_EX) != Locked::kYes)) {
        return false;
    }
    struct stat status {};
    if (fstat(descriptor.get(), &status) != 0 || LeftAsItIs(*target, status)) {
        return false;
    }
    const std::optional<std::string> old = ReadContents(descriptor.get());
    if (!old) {
        return false;
    }
    // A rewrite in place that a kill cut short is finished, or undone, by this write.
    const std::optional<std::string> recovered = RecoveredText(*old);
    const std::optional<std::string> edited = edit(recovered ? *recovered : *old);
    if (!edited) {
        return true;
    }
    const std::string& contents = *edited;
    if (contents == *old) {
        return true;
    }
    // Nothing is written that the next read would refuse, or take for what it is not: a text
    // beyond the size limit, or one holding what reads as a rewrite's record.
    if (contents.size() > static_cast<std::size_t>(kLargestFile) || RecoveredText(contents)) {
        return false;
    }
    switch (ReplaceByRename(*target, status, contents)) {
        case Replaced::kDone:
            return true;
        case Replaced::kFailed:
            return false;
        case Replaced::kNoTemporaryFile:
            return RewriteInPlace(descriptor.get(), *old, contents);
    }
    return false;
}

// Says in one line on standard error that `keys` were not saved in `file`, and why.
void ReportNotSaved(std::string_view section, const std::vector<std::string_view>& keys,
                    const fs::path& file, const fs::path& executable) {
    std::string names;
    for (const std::string_view key : keys) {
        names += (names.empty() ? "" : ", ") + std::string(key);
    }
    const std::string program =
        executable.has_filename() ? executable.filename().string() : std::string("corvil");
    std::cerr << program << ": " << names << " of [" << section << "] not saved: "
              << (!file.empty() ? "could not write " + file.string()
                  : SettingsFileBeside(executable).empty()
                      ? std::string("the program's own path, which names the file, is unknown")
                      : std::string("installed under /usr, it writes only in the player's "
                                    "configuration folder, and HOME names none"))
              << std::endl;
}

// The file the game writes, with its folder made when missing: the configuration directory may
// not exist before the first write.
fs::path WrittenFile(const fs::path& executable) {
    const fs::path file = SettingsFileFor(executable);
    if (!file.empty()) {
        std::error_code error;
        fs::create_directories(file.parent_path(), error);
    }
    return file;
}

}  // namespace

std::optional<std::string> ReadSettingsText(const fs::path& file) noexcept try {
    if (file.empty()) {
        return std::nullopt;
    }
    // Under the lock that writers take, so that no read meets a rewrite halfway.
    SettingsLock lock;
    const bool locked = lock.LockForReading(FollowLinks(file).value_or(file));
    // Not blocking, so that a FIFO at the path is refused instead of waited on.
    const FileDescriptor descriptor(OpenWithoutWaiting(file, O_RDONLY));
    if (!descriptor.valid()) {
        return std::nullopt;
    }
    std::optional<std::string> contents = ReadContents(descriptor.get());
    // A lock held that long is most likely held by a stopped writer, whose file stands still and
    // reads as one killed; a text that two reads in a row agree on was not being written.
    constexpr int kUnlockedAttempts = 3;
    for (int attempt = 1; !locked && contents && attempt < kUnlockedAttempts; ++attempt) {
        std::optional<std::string> again = ReadContents(descriptor.get());
        if (again == contents) {
            break;
        }
        contents = std::move(again);
        if (attempt + 1 == kUnlockedAttempts) {
            return std::nullopt;
        }
    }
    if (!contents) {
        return std::nullopt;
    }
    std::optional<std::string> recovered = RecoveredText(*contents);
    return recovered ? std::move(recovered) : std::move(contents);
} catch (...) {
    // Out of memory, say: the file is read as unreadable, and the game goes on.
    return std::nullopt;
}

std::string ReadIniString(const fs::path& file, std::string_view section,
                          std::string_view key) noexcept try {
    return HeldValues(file, section, {key}).front().value_or("");
} catch (...) {
    return {};
}

std::vector<std::optional<std::string>> ReadIniStrings(
    const fs::path& file, std::string_view section,
    const std::vector<std::string_view>& keys) noexcept try {
    return HeldValues(file, section, keys);
} catch (...) {
    return {};
}

bool WriteIniStrings(const fs::path& file, std::string_view section,
                     const std::vector<IniValue>& values) noexcept try {
    if (!std::ranges::all_of(values, [section](const IniValue& value) {
            return CanStoreIniValue(section, value.key, value.value);
        })) {
        return false;
    }
    return EditSettingsText(file, [&](const std::string& text) {
        std::string contents = text;
        for (const IniValue& value : values) {
            contents = SetIniValue(contents, section, value.key, value.value);
        }
        return std::optional(std::move(contents));
    });
} catch (...) {
    return false;
}

bool WriteIniString(const fs::path& file, std::string_view section, std::string_view key,
                    std::string_view value) noexcept {
    return WriteIniStrings(file, section, {{key, value}});
}

IniUpdated UpdateIniString(const fs::path& file, std::string_view section, std::string_view key,
                           std::string_view missing, const IniUpdate& decide) noexcept try {
    IniUpdated updated;
    bool storable = true;
    const bool written = EditSettingsText(file, [&](const std::string& text) {
        updated.held = ValueIn(text, section, key).value_or(std::string(missing));
        std::optional<std::string> value = decide(*updated.held);
        if (!value) {
            return std::optional<std::string>();
        }
        storable = CanStoreIniValue(section, key, *value);
        return std::optional(SetIniValue(text, section, key, *value));
    });
    updated.saved = written && storable && updated.held;
    return updated;
} catch (...) {
    return {};
}

std::vector<std::string> GetIniStrings(std::string_view section,
                                       const std::vector<std::string_view>& keys,
                                       const fs::path& executable) noexcept try {
    const fs::path written = SettingsFileFor(executable);
    std::vector<std::optional<std::string>> values = HeldValues(written, section, keys);
    // A file beside the executable that the game does not write still gives what the player's
    // own file does not yet hold.
    const fs::path beside = SettingsFileBeside(executable);
    if (beside != written &&
        std::ranges::any_of(values, [](const auto& value) { return !value; })) {
        const std::vector<std::optional<std::string>> besides = HeldValues(beside, section, keys);
        for (std::size_t index = 0; index < keys.size(); ++index) {
            if (!values[index]) {
                values[index] = besides[index];
            }
        }
    }
    std::vector<std::string> texts;
    for (std::optional<std::string>& value : values) {
        texts.push_back(value.value_or(""));
    }
    return texts;
} catch (...) {
    return std::vector<std::string>(keys.size());
}

std::string GetIniString(std::string_view section, std::string_view key,
                         const fs::path& executable) noexcept try {
    return GetIniStrings(section, {key}, executable).at(0);
} catch (...) {
    return {};
}

void SetIniStrings(std::string_view section, const std::vector<IniValue>& values,
                   const fs::path& executable) noexcept try {
    const fs::path file = WrittenFile(executable);
    if (WriteIniStrings(file, section, values)) {
        return;
    }
    // Lost without a word, a setting would simply come back wrong at the next start.
    std::vector<std::string_view> keys;
    for (const IniValue& value : values) {
        keys.push_back(value.key);
    }
    ReportNotSaved(section, keys, file, executable);
} catch (...) {
}

void SetIniString(std::string_view section, std::string_view key, std::string_view value,
                  const fs::path& executable) noexcept {
    SetIniStrings(section, {{key, value}}, executable);
}

std::string UpdateIniString(std::string_view section, std::string_view key, const IniUpdate& decide,
                            const fs::path& executable) noexcept try {
    const fs::path file = WrittenFile(executable);
    const fs::path beside = SettingsFileBeside(executable);
    // What the player's own file does not hold yet, the file beside still gives.
    const std::string missing = beside != file ? ReadIniString(beside, section, key) : "";
    IniUpdated updated = UpdateIniString(file, section, key, missing, decide);
    if (!updated.held) {
        // Unwritable: what is held is read as ever, and what was to be stored is lost, aloud.
        updated.held = GetIniString(section, key, executable);
        updated.saved = !decide(*updated.held);
    }
    if (!updated.saved) {
        ReportNotSaved(section, {key}, file, executable);
    }
    return *updated.held;
} catch (...) {
    return {};
}

}  // namespace corvil
