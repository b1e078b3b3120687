// The game's history of time attacks: one SQLite database, one row per attack.
#pragma once

#include <filesystem>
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
    // newer schema is opened for reading only, with one line on stderr. A corrupt file is left
    // exactly as it is.
    static RecordsDatabase Open(const std::filesystem::path& path);

    RecordsDatabase(RecordsDatabase&&) noexcept = default;
    RecordsDatabase& operator=(RecordsDatabase&&) noexcept = default;
    RecordsDatabase(const RecordsDatabase&) = delete;
    RecordsDatabase& operator=(const RecordsDatabase&) = delete;
    ~RecordsDatabase() = default;

    RecordsState state() const;
    const std::string& problem() const;  // "" when Ready
    // false when not stored (problem() says why, and the state turns Unavailable; opening the file
    // again is the way back), or when the record holds more than three splits.
    bool Add(const AttackRecord& record);
    // Every attack, newest first; nullopt on error, which also makes the state Unavailable.
    std::optional<std::vector<AttackRecord>> All() const;
    bool Clear();  // deletes every attack (never touches the best time)

  private:
    RecordsDatabase() = default;
    // Marks the database unusable, saying why; a failed read marks it too.
    bool Fail(std::string problem) const;

    std::filesystem::path path_;
    Connection connection_;
    // Prepared once at opening: an attack is stored without parsing SQL again.
    Statement insert_;
    mutable Statement selectAll_;
    Statement deleteAll_;
    mutable RecordsState state_ = RecordsState::Unavailable;
    mutable std::string problem_;
};

// Where the database lives: beside the settings file the game writes, named after the executable.
std::filesystem::path RecordsFileFor(const std::filesystem::path& settingsFile);

// The database of the game whose settings file is `settingsFile`: beside it when the game writes
// its settings beside `executable`, else the same name in the player's data directory
// ($XDG_DATA_HOME/corvil, by default ~/.local/share/corvil); empty when neither can be named.
std::filesystem::path GameRecordsFile(const std::filesystem::path& settingsFile,
                                      const std::filesystem::path& executable);

}  // namespace corvil::records
