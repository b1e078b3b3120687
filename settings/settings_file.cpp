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
#include <optional>
#include <system_error>
#include <thread>

#include "settings/ini_text.h"
#include "settings/rewrite_record.h"

namespace corvil {
namespace {

namespace fs = std::filesystem;

// Larger files are neither read nor written: no settings file grows to this by itself.
constexpr off_t kLargestFile = 64 * 1024 * 1024;

// Symbolic links followed before giving up on a path, as the kernel does.
constexpr int kLinkHops = 40;

// The longest value GetPrivateProfileStringA hands over into a buffer of 511 characters.
constexpr std::size_t kLongestValue = 510;

// How long a writer waits for another to finish, and how often it looks. Another copy's write
// takes milliseconds.
constexpr auto kLockWait = std::chrono::seconds(2);
constexpr auto kLockPoll = std::chrono::milliseconds(10);

class FileDescriptor {
  public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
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

// The lock that serialises the writers of `file`: an flock on a lock file beside it, which keeps
// its inode while `file` is replaced by rename. The kernel drops the lock when its holder dies, so
// a writer killed midway never blocks the next one. Invalid when there is no lock file and none
// can be made; then no writer can rename there either, and the settings file itself serves.
FileDescriptor OpenLockFile(const fs::path& file) {
    const fs::path lock = file.parent_path() / ("." + file.filename().string() + ".lock");
    const int descriptor = open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    return FileDescriptor(descriptor >= 0 ? descriptor
                                          : open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
}

// Takes the lock, waiting at most kLockWait: a copy of the game stopped while it holds the lock,
// or anyone else who keeps it, must not freeze the closing of every other copy. False when the
// lock stays taken; the write is then skipped.
bool Lock(int descriptor) {
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    while (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kLockPoll);
    }
    return true;
}

enum class Replaced { kDone, kFailed, kDirectoryRefused };

// Writes `contents` to a temporary file beside `file`, flushes it to disk and renames it over
// `file`, keeping `file`'s permissions and owner. Only the holder of the lock touches the
// temporary file, so one fixed name serves, and one left behind by a killed writer is replaced by
// the next.
Replaced ReplaceByRename(const fs::path& file, const struct stat& old, std::string_view contents) {
    const fs::path temporary = file.parent_path() / ("." + file.filename().string() + ".tmp");
    unlink(temporary.c_str());
    FileDescriptor descriptor(
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!descriptor.valid()) {
        return errno == EACCES || errno == EPERM ? Replaced::kDirectoryRefused : Replaced::kFailed;
    }
    // A player cannot give a file away, so only root, writing a player's file, must succeed here.
    const bool owner_kept = fchown(descriptor.get(), old.st_uid, old.st_gid) == 0 || geteuid() != 0;
    if (!owner_kept || fchmod(descriptor.get(), old.st_mode & 07777) != 0 ||
        !WriteAll(descriptor.get(), contents, 0) || fsync(descriptor.get()) != 0 ||
        rename(temporary.c_str(), file.c_str()) != 0) {
        unlink(temporary.c_str());
        return Replaced::kFailed;
    }
    const FileDescriptor directory(
        open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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

// Rewrites the open file where it stands, for a writable file in a folder that takes no new file,
// so that no temporary file can be renamed over it. The new text is first recorded beyond the old
// and the new end (PlanInPlaceRewrite), so that a kill of the game at any moment, as by a crash,
// SIGKILL or the out-of-memory killer, leaves a file that reads as its old text or its new one,
// never a mix. Nothing is promised against a power loss or a crash of the system: the disk may
// keep the pages of the head and of the record in another order than they were written. A write
// that fails before the record is whole (a full disk) cuts the file back to its old text.
void RewriteInPlace(int descriptor, std::string_view old, std::string_view contents) {
    const InPlaceRewrite plan = PlanInPlaceRewrite(old, contents);
    // A file that large could not be read back after a kill; it is left as it is.
    if (plan.extent() > static_cast<std::size_t>(kLargestFile)) {
        return;
    }
    for (std::size_t index = 0; index < plan.writes.size(); ++index) {
        const FileWrite& write = plan.writes[index];
        if (!WriteAll(descriptor, write.bytes, static_cast<off_t>(write.offset))) {
            // Until the record is whole the file reads as its old text, which is all it keeps
            // once cut back; after, it reads as the new text as it stands.
            if (index < kRecordWrites) {
                CutTo(descriptor, old.size());
            }
            return;
        }
        if (index + 1 == kRecordWrites) {
            fsync(descriptor);
        }
    }
    CutTo(descriptor, plan.size);
}

// The player's configuration directory, or nothing when the environment names none.
std::optional<fs::path> ConfigurationDirectory() {
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    if (config_home != nullptr && fs::path(config_home).is_absolute()) {
        return fs::path(config_home);
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && fs::path(home).is_absolute()) {
        return fs::path(home) / ".config";
    }
    return std::nullopt;
}

// The value of `key` as `file` holds it, read as ReadIniString reads it; nothing when the file
// does not hold the key or cannot be read.
std::optional<std::string> HeldValue(const fs::path& file, std::string_view section,
                                     std::string_view key) {
    const std::optional<std::string> text = ReadSettingsText(file);
    if (!text) {
        return std::nullopt;
    }
    const std::optional<std::string_view> held = FindIniValue(*text, section, key);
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

}  // namespace

std::optional<std::string> ReadSettingsText(const fs::path& file) {
    if (file.empty()) {
        return std::nullopt;
    }
    // Not blocking, so that a FIFO at the path is refused instead of waited on.
    const FileDescriptor descriptor(open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!descriptor.valid()) {
        return std::nullopt;
    }
    std::optional<std::string> contents = ReadContents(descriptor.get());
    if (!contents) {
        return std::nullopt;
    }
    std::optional<std::string> recovered = RecoveredText(*contents);
    return recovered ? std::move(recovered) : std::move(contents);
}

fs::path RunningExecutable(const fs::path& link) {
    std::error_code error;
    return fs::read_symlink(link, error);
}

fs::path SettingsFileBeside(const fs::path& executable) {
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
}

fs::path SettingsFileFor(const fs::path& executable) {
    const fs::path beside = SettingsFileBeside(executable);
    if (beside.empty()) {
        return beside;
    }
    const fs::path directory = beside.has_parent_path() ? beside.parent_path() : fs::path(".");
    if (access(directory.c_str(), W_OK | X_OK) == 0 || access(beside.c_str(), W_OK) == 0) {
        return beside;
    }
    const std::optional<fs::path> configuration = ConfigurationDirectory();
    if (!configuration) {
        return beside;
    }
    return *configuration / "corvil" / beside.filename();
}

std::string ReadIniString(const fs::path& file, std::string_view section, std::string_view key) {
    return HeldValue(file, section, key).value_or("");
}

void WriteIniString(const fs::path& file, std::string_view section, std::string_view key,
                    std::string_view value) {
    if (file.empty() || !CanStoreIniValue(section, key, value)) {
        return;
    }
    const std::optional<fs::path> target = FollowLinks(file);
    if (!target) {
        return;
    }
    const FileDescriptor lock = OpenLockFile(*target);
    if (lock.valid() && !Lock(lock.get())) {
        return;
    }
    // Opened only under the lock, so that no other writer replaces it meanwhile.
    const FileDescriptor descriptor(
        open(target->c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!descriptor.valid() || (!lock.valid() && !Lock(descriptor.get()))) {
        return;
    }
    struct stat status {};
    const std::optional<std::string> old = ReadContents(descriptor.get());
    if (!old || fstat(descriptor.get(), &status) != 0) {
        return;
    }
    // A rewrite in place that a kill cut short is finished, or undone, by this write.
    const std::optional<std::string> recovered = RecoveredText(*old);
    std::string contents = SetIniValue(recovered ? *recovered : *old, section, key, value);
    // Comment lines that the edit moved so that they end the text as a rewrite's record would
    // be taken for one by the next reader: one more line end keeps them plain comments.
    while (RecoveredText(contents)) {
        contents += '\n';
    }
    if (contents == *old) {
        return;
    }
    if (ReplaceByRename(*target, status, contents) == Replaced::kDirectoryRefused) {
        RewriteInPlace(descriptor.get(), *old, contents);
    }
}

std::string GetIniString(std::string_view section, std::string_view key,
                         const fs::path& executable) {
    const fs::path written = SettingsFileFor(executable);
    if (std::optional<std::string> value = HeldValue(written, section, key)) {
        return *value;
    }
    // A file beside the executable that the game cannot write still gives what the player's own
    // file does not yet hold.
    const fs::path beside = SettingsFileBeside(executable);
    return beside != written ? ReadIniString(beside, section, key) : "";
}

void SetIniString(std::string_view section, std::string_view key, std::string_view value,
                  const fs::path& executable) {
    const fs::path file = SettingsFileFor(executable);
    // The configuration directory may not exist before the first write.
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    WriteIniString(file, section, key, value);
}

}  // namespace corvil
