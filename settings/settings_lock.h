// The locks around a read or a write of one settings file, shared by every copy of the game.
#pragma once

#include <chrono>
#include <filesystem>

#include "settings/file_descriptor.h"

namespace corvil {

// How long a writer waits for another to finish, or a reader for a writer, and how often it
// looks. Another copy's write takes milliseconds.
constexpr auto kLockWait = std::chrono::seconds(2);
constexpr auto kLockPoll = std::chrono::milliseconds(10);

// Takes an flock, waiting at most kLockWait: a copy of the game stopped while it holds the lock,
// or anyone else who keeps it, must not freeze every other copy.
enum class Locked { kYes, kTimedOut, kUnusable };
Locked Lock(int descriptor, int operation);

// The one lock all share is an flock on the folder, which needs no write permission and outlives
// every rename of the file; where the folder cannot be opened (no read permission), the lock file
// beside the file serves instead. Writers also lock that file, made when missing, as other copies
// of the game may hold it, and the settings file itself when there is no lock file. The kernel
// drops each lock when its holder dies, so a writer killed midway never blocks the next one.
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
    // flock); false only when the lock stays taken.
    static bool Take(FileDescriptor& descriptor, int operation);

    FileDescriptor folder_{-1};
    FileDescriptor lock_file_{-1};
};

}  // namespace corvil
