// The locks around a read or a write of one settings file, shared by every copy of the game.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include "settings/file_descriptor.h"

namespace corvil {

// How long a writer waits for another to finish, or a reader for a writer, and how often it
// looks. Another copy's write takes milliseconds.
constexpr auto kLockWait = std::chrono::seconds(2);
constexpr auto kLockPoll = std::chrono::milliseconds(10);

// Takes an flock, waiting at most kLockWait: a copy of the game stopped while it holds the lock,
// or anyone else who keeps it, must not freeze every other copy. While `giveWay` says so, the
// lock is not taken even when free.
enum class Locked { kYes, kTimedOut, kUnusable };
Locked Lock(int descriptor, int operation, const std::function<bool()>& giveWay = {});

// The one lock all share is an flock on the folder, which needs no write permission and outlives
// every rename of the file; where the folder cannot be opened (no read permission), the lock file
// beside the file serves instead. Writers also lock that file, made when missing, as other copies
// of the game may hold it, and the settings file itself when there is no lock file. The kernel
// drops each lock when its holder dies, so a writer killed midway never blocks the next one.
//
// Polling for a free flock gives no turns: a writer that takes the lock again as soon as it lets
// it go would keep a reader out for its whole wait. So a reader that finds the lock taken says so
// while it waits, and writers give way to it before they take a lock: it gets its turn once the
// write under way ends.
class SettingsLock {
  public:
    // False when a lock stayed taken for longer than kLockWait.
    bool LockForWriting(const std::filesystem::path& file);

    // A writer without a lock file locks the settings file too, as other copies do there.
    bool NeedsFileLock() const { return !lock_file_.valid(); }

    // Readers wait as writers do. False when the lock stayed taken.
    bool LockForReading(const std::filesystem::path& file);

  private:
    // Locks `descriptor`, dropping it when it cannot be locked at all (as on a file system without
    // flock), a reader saying that it waits, a writer giving way to readers that wait at
    // `waitingReaders`; false only when the lock stays taken.
    static bool Take(FileDescriptor& descriptor, int operation,
                     const std::vector<const FileDescriptor*>& waitingReaders = {});

    FileDescriptor folder_{-1};
    FileDescriptor lock_file_{-1};
};

}  // namespace corvil
