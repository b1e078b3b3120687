// The game's history of time attacks: one SQLite database, one row per attack.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records/attack_record.h"
#include "records/sqlite_connection.h"

namespace corvil::records {

enum class RecordsState { Ready, ReadOnlyNewerSchema, Unavailable };

class RecordsDatabase {
  public:
    // Opens (creating and migrating when needed) the database at path. Never throws; a database
    // that cannot be used gives state() Unavailable and problem() says why, in plain words.
    // A file that cannot be written but holds this schema is still read by All(); one of a
    // newer schema is opened for reading only, with one line on stderr. A corrupt file, another
    // program's database and anything at the path that is not a regular file are left exactly
    // as they are.
    static RecordsDatabase Open(const std::filesystem::path& path);

    RecordsDatabase(RecordsDatabase&&) noexcept = default;
    RecordsDatabase& operator=(RecordsDatabase&&) noexcept = default;
    RecordsDatabase(const RecordsDatabase&) = delete;
    RecordsDatabase& operator=(const RecordsDatabase&) = delete;
    ~RecordsDatabase() = default;

    // Each use below opens what the path names at that moment and closes it again, so that
    // between uses the file holds the whole history, with no log beside it, and a file deleted,
    // replaced or restored from a backup in the meantime is the one used next.
    RecordsState state() const;
    const std::string& problem() const;  // "" when Ready
    // false when not stored (problem() says why, and the state stays Unavailable until an attack
    // is stored), or when the record holds more than three splits.
    bool Add(const AttackRecord& record);
    // The row id the latest Add gave its attack.
    std::int64_t lastAddedId() const { return lastAddedId_; }
    // Every attack, newest first; nullopt on error, which also makes the state Unavailable.
    std::optional<std::vector<AttackRecord>> All() const;
    enum class Order { NewestFirst, OldestFirst };
    // Hands every attack to `take` in `order`, one at a time, so that no list of them all is
    // made; false on error, which also makes the state Unavailable.
    bool Each(Order order, const std::function<void(const AttackRecord&)>& take) const;
    bool Clear();  // deletes every attack (never touches the best time)
    // Counts the times a use found another file at the path than the use before it did.
    int filesSeen() const { return filesSeen_; }

  private:
    struct FileIdentity {
        std::uintmax_t device = 0, inode = 0;
        friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    };

    RecordsDatabase() = default;
    // Opens what the path names now, settles whether it is this game's history and brings it up
    // to date when it may be written; the state and the problem say what came of it.
    void Connect() const;
    void Disconnect() const;
    // Keeps the identity of the file at the path, counting a change.
    void NoteFile() const;
    // A write transaction on the file the path names now; false, saying why, when there is none.
    bool BeginWrite();
    // Commits when `code` is SQLITE_OK, else rolls back; the file then holds the whole history.
    bool EndWrite(int code);
    // Marks the database unusable, saying why; a failed read marks it too.
    bool Fail(std::string problem) const;
    // Fails with the reason SQLite's `code` gives, and remembers a damaged file as damaged.
    bool FailWith(int code) const;

    std::filesystem::path path_;
    // The file the path names, once links to a regular file are resolved.
    mutable std::filesystem::path target_;
    mutable Connection connection_;
    mutable Statement insert_;
    mutable Statement selectAll_;
    mutable Statement deleteAll_;
    mutable RecordsState state_ = RecordsState::Unavailable;
    mutable std::string problem_;
    mutable std::optional<FileIdentity> file_;
    // A file found damaged stays so until another file is at the path: SQLite notices damage
    // only on the pages it reads, and a write must never land in a file known to be broken.
    mutable std::optional<FileIdentity> damaged_;
    mutable int filesSeen_ = 0;
    mutable bool readAsImmutable_ = false;
    mutable bool newerTold_ = false;
    // Why the latest attack was not stored, which stands until one is: the history shown then
    // lacks it.
    std::string unstored_;
    std::int64_t lastAddedId_ = 0;
};

// Where the database lives: beside the settings file the game writes, named after the executable.
std::filesystem::path RecordsFileFor(const std::filesystem::path& settingsFile);

// The database of the game whose settings file is `settingsFile`: beside it when the game writes
// its settings beside `executable`, else the same name in the player's data directory
// ($XDG_DATA_HOME/corvil, by default ~/.local/share/corvil); empty when neither can be named.
std::filesystem::path GameRecordsFile(const std::filesystem::path& settingsFile,
                                      const std::filesystem::path& executable);

}  // namespace corvil::records
