// The game's history of time attacks: one SQLite database, one row per attack.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records/attack_queries.h"
#include "records/attack_record.h"
#include "records/records_connection.h"
#include "records/records_location.h"

namespace corvil::records {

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
    // is stored), or when the record holds more than three splits or three codes.
    bool Add(const AttackRecord& record);
    // The row id the latest Add gave its attack.
    std::int64_t lastAddedId() const { return lastAddedId_; }
    // Every attack, newest first; nullopt on error, which also makes the state Unavailable.
    std::optional<std::vector<AttackRecord>> All() const;
    enum class Order { NewestFirst, OldestFirst };
    // Hands every attack to `take` in `order`, one at a time, so that no list of them all is
    // made; false on error, which also makes the state Unavailable.
    bool Each(Order order, const std::function<void(const AttackRecord&)>& take) const;
    // The daily attacks alone, oldest first, read through their own index: as quick in a history
    // of millions of attacks as in a short one. nullopt on error, as All().
    std::optional<std::vector<AttackRecord>> Daily() const;
    bool Clear();  // deletes every attack (never touches the best time)
    // Counts the times a use found another file at the path than the use before it did.
    int filesSeen() const { return opened_.filesSeen(); }

  private:
    RecordsDatabase() = default;
    // A write transaction on the file the path names now; false, saying why, when there is none.
    bool BeginWrite();
    // Commits when `code` is SQLITE_OK, else rolls back; the file then holds the whole history.
    bool EndWrite(int code);
    // Hands each attack of `selection` to `take`; false on error, which makes the state
    // Unavailable.
    bool Select(Selection selection, const std::function<void(const AttackRecord&)>& take) const;

    // Each use connects anew, reads included.
    mutable RecordsConnection opened_;
    // Why the latest attack was not stored, which stands until one is: the history shown then
    // lacks it.
    std::string unstored_;
    std::int64_t lastAddedId_ = 0;
};

}  // namespace corvil::records
