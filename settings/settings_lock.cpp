// The locks around a read or a write of one settings file, shared by every copy of the game.
#include "settings/settings_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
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

// A waiting reader's word is a read lock of fcntl's on the first byte of what it locks: it needs
// no write permission, flock's locks leave it alone, and the kernel drops it with its holder, so
// a reader killed while it waits leaves no word behind.
struct flock FirstByte(short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 1;
    return range;
}

void SayWaiting(int descriptor, bool waiting) {
    struct flock range = FirstByte(waiting ? F_RDLCK : F_UNLCK);
    // Where the file system has no such locks the reader waits without a word, as before.
    fcntl(descriptor, F_OFD_SETLK, &range);
}

bool ReaderWaits(const FileDescriptor& descriptor) {
    struct flock range = FirstByte(F_WRLCK);
    return descriptor.valid() && fcntl(descriptor.get(), F_OFD_GETLK, &range) == 0 &&
           range.l_type != F_UNLCK;
}

}  // namespace

Locked Lock(int descriptor, int operation, const std::function<bool()>& giveWay) {
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    while (true) {
        if (!giveWay || !giveWay()) {
            if (flock(descriptor, operation | LOCK_NB) == 0) {
                return Locked::kYes;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EWOULDBLOCK) {
                return Locked::kUnusable;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return Locked::kTimedOut;
        }
        std::this_thread::sleep_for(kLockPoll);
    }
}

bool SettingsLock::LockForWriting(const fs::path& file) {
    folder_ = FileDescriptor(OpenWithoutWaiting(FolderOf(file), O_RDONLY | O_DIRECTORY));
    const fs::path lock = LockFileOf(file);
    // Readers that cannot open the folder wait at the lock file.
    const FileDescriptor readersLockFile(OpenWithoutWaiting(lock, O_RDONLY | O_NOFOLLOW));
    if (!Take(folder_, LOCK_EX, {&folder_, &readersLockFile})) {
        return false;
    }
    int descriptor = OpenWithoutWaiting(lock, O_RDWR | O_CREAT | O_NOFOLLOW, 0666);
    if (descriptor < 0) {
        descriptor = OpenWithoutWaiting(lock, O_RDONLY | O_NOFOLLOW);
    }
    lock_file_ = FileDescriptor(descriptor);
    if (lock_file_.valid() && !IsRegularFile(lock_file_.get())) {
        lock_file_ = FileDescriptor(-1);
    }
    // Readers at the folder now wait for this writer: giving way to them would only make both
    // wait out the lock.
    return Take(lock_file_, LOCK_EX, {&readersLockFile});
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

bool SettingsLock::Take(FileDescriptor& descriptor, int operation,
                        const std::vector<const FileDescriptor*>& waitingReaders) {
    if (!descriptor.valid()) {
        return true;
    }
    Locked locked = Locked::kYes;
    if (operation == LOCK_SH) {
        // Said only once the lock is found taken, and taken back once it is had or given up.
        if (flock(descriptor.get(), LOCK_SH | LOCK_NB) != 0) {
            SayWaiting(descriptor.get(), true);
            locked = Lock(descriptor.get(), LOCK_SH);
            SayWaiting(descriptor.get(), false);
        }
    } else {
        locked = Lock(descriptor.get(), operation, [&] {
            return std::ranges::any_of(waitingReaders, [](const FileDescriptor* readers) {
                return ReaderWaits(*readers);
            });
        });
    }
    if (locked == Locked::kUnusable) {
        descriptor = FileDescriptor(-1);
    }
    return locked != Locked::kTimedOut;
}

}  // namespace corvil
