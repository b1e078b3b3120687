// The game's history of time attacks: one SQLite database, one row per attack.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/attack_record.h"

struct sqlite3;

namespace corvil::records {

enum class RecordsState { Ready, ReadOnlyNewerSchema, Unavailable };

class RecordsDatabase {
public:
    // Opens (creating and migrating when needed) the database at path. Never throws; a database
    // that cannot be used gives state() Unavailable and problem() says why, in plain words.
    static RecordsDatabase Open(const std::filesystem::path& path);

    RecordsDatabase(RecordsDatabase&& other) noexcept;
    RecordsDatabase& operator=(RecordsDatabase&& other) noexcept;
    RecordsDatabase(const RecordsDatabase&) = delete;
    RecordsDatabase& operator=(const RecordsDatabase&) = delete;
    ~RecordsDatabase();

    RecordsState state() const;
    const std::string& problem() const;    // "" when Ready
    bool Add(const AttackRecord& record);  // false when not stored (problem() says why)
    // Every attack, newest first; nullopt on error.
    std::optional<std::vector<AttackRecord>> All() const;
    bool Clear();  // deletes every attack (never touches the best time)

private:
    RecordsDatabase() = default;

    sqlite3* connection_ = nullptr;
    RecordsState state_ = RecordsState::Unavailable;
    std::string problem_;
};

// Where the database lives: beside the settings file the game writes, named after the executable.
std::filesystem::path RecordsFileFor(const std::filesystem::path& settingsFile);

}  // namespace corvil::records
