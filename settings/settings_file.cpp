// The settings file on disk: where it lies, and reading and writing it safely between processes.
#include "settings/settings_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "settings/ini_text.h"
#include "settings/rewrite_record.h"
#include "settings/user_directories.h"

namespace corvil {
namespace {

namespace fs = std::filesystem;

// Larger files are neither read nor written: no settings file grows to this by itself.
constexpr off_t kLargestFile = 64 * 1024 * 1024;

// Symbolic links followed before giving up on a path, as the kernel does.
constexpr int kLinkHops = 40;

// The longest value GetPrivateProfileStringA hands over into a buffer of 511 characters.
constexpr std::size_t kLongestValue = 510;

// How long a writer waits for another to finish, or a reader for a writer, and how often it
// looks. Another copy's write takes milliseconds.
constexpr auto kLockWait = std::chrono::seconds(2);
constexpr auto kLockPoll = std::chrono::milliseconds(10);

class FileDescriptor {
  public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(descriptor_, other.descriptor_);
        return *this;
    }
    ~FileDescriptor() {
        if (descriptor_ >= 0) {
            close(descriptor_);
        }
    }
    int get() const { return descriptor_; }
    bool valid() const { return descriptor_ >= 0; }

  private:
    int descriptor_;
};

// The whole contents of an open regular file, or nothing when it is something else, too large
// or unreadable; `shrank` tells whether it ended before the size it had when the read began.
std::optional<std::string> ReadContentsOnce(int descriptor, bool& shrank) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > kLargestFile) {
        return std::nullopt;
    }
    std::string contents;
    std::size_t length = 0;
    // One byte more than the file's size, so that a file growing meanwhile ends the read too.
    contents.resize(static_cast<std::size_t>(status.st_size) + 1);
    while (true) {
        if (length == contents.size()) {
            if (contents.size() > static_cast<std::size_t>(kLargestFile)) {
                return std::nullopt;
            }
            contents.resize(contents.size() * 2);
        }
        const ssize_t count = pread(descriptor, contents.data() + length, contents.size() - length,
                                    static_cast<off_t>(length));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        length += static_cast<std::size_t>(count);
    }
    shrank = length < static_cast<std::size_t>(status.st_size);
    contents.resize(length);
    return contents;
}

// The whole contents of an open regular file. A rewrite in place ends by cutting the file
// short, and a read that met that cut may hold a head only half rewritten: it is read again.
std::optional<std::string> ReadContents(int descriptor) {
    constexpr int kAttempts = 3;
    std::optional<std::string> contents;
    bool shrank = true;
    for (int attempt = 0; attempt < kAttempts && shrank; ++attempt) {
        contents = ReadContentsOnce(descriptor, shrank);
    }
    return contents;
}

bool WriteAll(int descriptor, std::string_view data, off_t offset) {
    while (!data.empty()) {
        const ssize_t count = pwrite(descriptor, data.data(), data.size(), offset);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(count));
        offset += count;
    }
    return true;
}

// The file that `path` names once symbolic links are followed, so that a write replaces the
// link's target and leaves the link in place. Nothing for a loop of links.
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

// Opens a path that anyone may have put there, a FIFO or a device among them, without waiting on
// it; the caller checks what it got.
int OpenWithoutWaiting(const fs::path& path, int flags, mode_t mode = 0) {
    return open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
}

bool IsRegularFile(int descriptor) {
    struct stat status {};
    return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

// Takes an flock, waiting at most kLockWait: a copy of the game stopped while it holds the lock,
// or anyone else who keeps it, must not freeze every other copy.
enum class Locked { kYes, kTimedOut, kUnusable };

Locked Lock(int descriptor, int operation) {
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    while (flock(descriptor, operation | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            return Locked::kUnusable;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return Locked::kTimedOut;
        }
        std::this_thread::sleep_for(kLockPoll);
    }
    return Locked::kYes;
}

fs::path FolderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

fs::path LockFileOf(const fs::path& file) {
    return FolderOf(file) / ("." + file.filename().string() + ".lock");
}

// The locks around a read or a write of one settings file. The one all share is an flock on the
// folder, which needs no write permission and outlives every rename of the file; where the folder
// cannot be opened (no read permission), the lock file beside the file serves instead. Writers
// also lock that file, made when missing, as other copies of the game may hold it, and the
// settings file itself when there is no lock file. The kernel drops each lock when its holder
// dies, so a writer killed midway never blocks the next one.
class SettingsLock {
  public:
    // False when a lock stayed taken for longer than kLockWait.
    bool LockForWriting(const fs::path& file) {
        folder_ = FileDescriptor(OpenWithoutWaiting(FolderOf(file), O_RDONLY | O_DIRECTORY));
        if (!Take(folder_, LOCK_EX)) {
            return false;
        }
        const fs::path lock = LockFileOf(file);
        int descriptor = OpenWithoutWaiting(lock, O_RDWR | O_CREAT | O_NOFOLLOW, 0666);
        if (descriptor < 0) {
            descriptor = OpenWithoutWaiting(lock, O_RDONLY | O_NOFOLLOW);
        }
        lock_file_ = FileDescriptor(descriptor);
        if (lock_file_.valid() && !IsRegularFile(lock_file_.get())) {
            lock_file_ = FileDescriptor(-1);
        }
        return Take(lock_file_, LOCK_EX);
    }

    // A writer without a lock file locks the settings file too, as other copies do there.
    bool NeedsFileLock() const { return !lock_file_.valid(); }

    // Readers wait as writers do. False when the lock stayed taken.
    bool LockForReading(const fs::path& file) {
        folder_ = FileDescriptor(OpenWithoutWaiting(FolderOf(file), O_RDONLY | O_DIRECTORY));
        if (!Take(folder_, LOCK_SH)) {
            return false;
        }
        if (folder_.valid()) {
            return true;
        }
        lock_file_ = FileDescriptor(OpenWithoutWaiting(LockFileOf(file), O_RDONLY | O_NOFOLLOW));
        if (lock_file_.valid() && !IsRegularFile(lock_file_.get())) {
            lock_file_ = FileDescriptor(-1);
        }
        return Take(lock_file_, LOCK_SH);
    }

  private:
    // Locks `descriptor`, dropping it when it cannot be locked at all (as on a file system without
    // flock); false only when the lock stays taken.
    static bool Take(FileDescriptor& descriptor, int operation) {
        if (!descriptor.valid()) {
            return true;
        }
        const Locked locked = Lock(descriptor.get(), operation);
        if (locked == Locked::kUnusable) {
            descriptor = FileDescriptor(-1);
        }
        return locked != Locked::kTimedOut;
    }

    FileDescriptor folder_{-1};
    FileDescriptor lock_file_{-1};
};

enum class Replaced { kDone, kFailed, kNoTemporaryFile };

// Writes `contents` to a temporary file beside `file`, flushes it to disk and renames it over
// `file`, keeping `file`'s permissions and owner. Only the holder of the lock touches the
// temporary file, so one fixed name serves, and one left behind by a killed writer is replaced by
// the next. Where no temporary file can be made, for whatever reason (a folder closed to new
// files, one left there that cannot be removed, a folder of that name), the file is rewritten
// where it stands instead.
Replaced ReplaceByRename(const fs::path& file, const struct stat& old, std::string_view contents) {
    const fs::path temporary = FolderOf(file) / ("." + file.filename().string() + ".tmp");
    unlink(temporary.c_str());
    FileDescriptor descriptor(
        OpenWithoutWaiting(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600));
    if (!descriptor.valid()) {
        return Replaced::kNoTemporaryFile;
    }
    // A player cannot give a file away, so only root, writing a player's file, must succeed here.
    const bool owner_kept = fchown(descriptor.get(), old.st_uid, old.st_gid) == 0 || geteuid() != 0;
    if (!owner_kept || fchmod(descriptor.get(), old.st_mode & 07777) != 0 ||
        !WriteAll(descriptor.get(), contents, 0) || fsync(descriptor.get()) != 0 ||
        rename(temporary.c_str(), file.c_str()) != 0) {
        unlink(temporary.c_str());
        return Replaced::kFailed;
    }
    const FileDescriptor directory(OpenWithoutWaiting(FolderOf(file), O_RDONLY | O_DIRECTORY));
    if (directory.valid()) {
        fsync(directory.get());
    }
    return Replaced::kDone;
}

void CutTo(int descriptor, std::size_t size) {
    if (ftruncate(descriptor, static_cast<off_t>(size)) == 0) {
        fsync(descriptor);
    }
}

// Rewrites the open file where it stands, for a writable file beside which no temporary file can
// be made to rename over it. False when the file keeps its old text. The new text is first recorded
// beyond the old and the new end (PlanInPlaceRewrite), so that a kill of the game at any moment, as
// by a crash, SIGKILL or the out-of-memory killer, leaves a file that reads as its old text or its
// new one, never a mix. Nothing is promised against a power loss or a crash of the system: the disk
// may keep the pages of the head and of the record in another order than they were written. A write
// that fails before the record is whole (a full disk) cuts the file back to its old text.
bool RewriteInPlace(int descriptor, std::string_view old, std::string_view contents) {
    const InPlaceRewrite plan = PlanInPlaceRewrite(old, contents);
    // A file that large could not be read back after a kill; it is left as it is.
    if (plan.extent() > static_cast<std::size_t>(kLargestFile)) {
        return false;
    }
    for (std::size_t index = 0; index < plan.writes.size(); ++index) {
        const FileWrite& write = plan.writes[index];
        if (!WriteAll(descriptor, write.bytes, static_cast<off_t>(write.offset))) {
            // Until the record is whole the file reads as its old text, which is all it keeps
            // once cut back; after, it reads as the new text as it stands.
            if (index < kRecordWrites) {
                CutTo(descriptor, old.size());
                return false;
            }
            return true;
        }
        if (index + 1 == kRecordWrites) {
            fsync(descriptor);
        }
    }
    CutTo(descriptor, plan.size);
    return true;
}

// Whether `path` lies under /usr, which may be read-only and is shared by every machine that
// mounts it: a program installed there keeps nothing of its own beside itself.
bool IsUnderUsr(const fs::path& path) {
    const fs::path normal = path.lexically_normal();
    auto component = normal.begin();
    return normal.is_absolute() && component != normal.end() && ++component != normal.end() &&
           *component == "usr" && std::next(component) != normal.end();
}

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

// Whether the game leaves `status`'s file as it is: one its owner made read-only (no write
// permission for anyone), one it may not write, or another user's, which a replacement would
// take from them. Root writes a player's file and keeps its owner.
bool LeftAsItIs(const fs::path& file, const struct stat& status) {
    return (status.st_mode & 0222) == 0 || (geteuid() != 0 && status.st_uid != geteuid()) ||
           access(file.c_str(), W_OK) != 0;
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
