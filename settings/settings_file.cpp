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
constexpr auto kLockWait = std::chrono::seconds(1);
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
// or unreadable.
std::optional<std::string> ReadContents(int descriptor) {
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
    contents.resize(length);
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

// Rewrites the open file where it stands, for a writable file in a directory that takes no new
// files. Not safe against a crash midway, but the space is reserved first, so a full disk leaves
// the old contents.
void RewriteInPlace(int descriptor, std::string_view contents) {
    const auto size = static_cast<off_t>(contents.size());
    if (posix_fallocate(descriptor, 0, size) == 0 && WriteAll(descriptor, contents, 0) &&
        ftruncate(descriptor, size) == 0) {
        fsync(descriptor);
    }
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
    if (file.empty()) {
        return std::nullopt;
    }
    // Not blocking, so that a FIFO at the path is refused instead of waited on.
    const FileDescriptor descriptor(open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!descriptor.valid()) {
        return std::nullopt;
    }
    const std::optional<std::string> contents = ReadContents(descriptor.get());
    if (!contents) {
        return std::nullopt;
    }
    const std::optional<std::string_view> held = FindIniValue(*contents, section, key);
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
    const std::string contents = SetIniValue(*old, section, key, value);
    if (contents == *old) {
        return;
    }
    if (ReplaceByRename(*target, status, contents) == Replaced::kDirectoryRefused) {
        RewriteInPlace(descriptor.get(), contents);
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
