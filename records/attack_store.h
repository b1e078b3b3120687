// Attacks on their way into the records database: one that the database cannot take now, being
// busy with another copy of the game or out of reach, waits here for the next chance.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>

#include "records/attack_record.h"
#include "records/records_database.h"

namespace corvil::records {

class AttackStore {
  public:
    // `file` names the database each time it is opened.
    explicit AttackStore(std::function<std::filesystem::path()> file);

    // The database, opened on first use; one that failed is opened again at each call, in the
    // same object, so that a reference to it stays good. Attacks that wait are stored first.
    RecordsDatabase& database();

    // Keeps `record` and stores every attack that waits, oldest first; true when none waits.
    // Each try costs at most the database's busy timeout, however many attacks wait.
    bool Store(AttackRecord record);
    // Stores the attacks that wait, when there are any; true when none waits.
    bool StoreWaiting();
    std::size_t waiting() const;
    // The attack the latest Store() kept, with its id, when it was stored then and nothing else
    // was: what a window showing the history needs to add, without reading it all again.
    const std::optional<AttackRecord>& storedAlone() const { return storedAlone_; }

  private:
    // The database opened now, in the same object, which keeps what it found before.
    RecordsDatabase& OpenedAgain();

    std::function<std::filesystem::path()> file_;
    std::optional<RecordsDatabase> database_;
    std::deque<AttackRecord> waiting_;
    std::optional<AttackRecord> storedAlone_;
};

}  // namespace corvil::records
