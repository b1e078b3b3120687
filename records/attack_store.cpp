// Attacks on their way into the records database: one that the database cannot take now, being
// busy with another copy of the game or out of reach, waits here for the next chance.
#include "records/attack_store.h"

#include <utility>

namespace corvil::records {

AttackStore::AttackStore(std::function<std::filesystem::path()> file) : file_(std::move(file)) {}

RecordsDatabase& AttackStore::database() {
    // An attack that waits is tried first, which opens the file again itself.
    const bool tried = !waiting_.empty();
    StoreWaiting();
    // A file that failed at its last use may be fine by now: a failed read is tried again.
    if (!database_ || (!tried && database_->state() == RecordsState::Unavailable)) {
        OpenedAgain();
    }
    return *database_;
}

RecordsDatabase& AttackStore::OpenedAgain() {
    if (!database_) {
        database_.emplace(RecordsDatabase::Open(file_()));
    } else {
        database_->Reopen();
    }
    return *database_;
}

bool AttackStore::Store(AttackRecord record) {
    storedAlone_.reset();
    const bool alone = waiting_.empty();
    waiting_.push_back(record);
    const bool stored = StoreWaiting();
    if (stored && alone && database_->state() == RecordsState::Ready) {
        record.id = database_->lastAddedId();
        storedAlone_ = std::move(record);
    }
    return stored;
}

bool AttackStore::StoreWaiting() {
    if (waiting_.empty()) {
        return true;
    }
    // A file locked or out of reach at the last try may be fine by now; one found damaged stays
    // unwritten until another file stands at the path.
    if (!database_ || database_->state() == RecordsState::Unavailable) {
        OpenedAgain();
    }
    while (!waiting_.empty()) {
        if (!database_->Add(waiting_.front())) {
            // A database still ready refused this record itself (too many splits), and always
            // will; any other refusal is the database's, and the attack waits for the next try.
            if (database_->state() != RecordsState::Ready) {
                return false;
            }
        }
        waiting_.pop_front();
    }
    return true;
}

std::size_t AttackStore::waiting() const {
    return waiting_.size();
}

}  // namespace corvil::records
