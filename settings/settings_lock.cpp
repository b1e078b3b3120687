// The locks around a read or a write of one settings file, shared by every copy of the game.
#include "settings/settings_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <string>
#include <thread>

#include "settings/settings_paths.h"

namespace corvil {
namespace {

namespace fs = std::filesystem;

fs::path LockFileOf(const fs::path& file) {
    return FolderOf(file) / ("." + file.filename().string() + ".lock");
}

}  // namespace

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

bool SettingsLock::LockForWriting(const fs::path& file) {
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

bool SettingsLock::LockForReading(const fs::path& file) {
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

bool SettingsLock::Take(FileDescriptor& descriptor, int operation) {
    if (!descriptor.valid()) {
        return true;
    }
    const Locked locked = Lock(descriptor.get(), operation);
    if (locked == Locked::kUnusable) {
        descriptor = FileDescriptor(-1);
    }
    return locked != Locked::kTimedOut;
}

}  // namespace corvil
