// The game's history of time attacks: one SQLite database, one row per attack.
#include "records/records_database.h"

#include "records/attack_queries.h"
#include "records/records_problem.h"
#include "records/sqlite_library.h"

namespace corvil::records {

RecordsDatabase RecordsDatabase::Open(const std::filesystem::path& path) {
    RecordsDatabase database;
    database.opened_ = RecordsConnection(path);
    database.opened_.Connect();
    database.opened_.Disconnect();
    return database;
}

RecordsState RecordsDatabase::state() const {
    return opened_.state() == RecordsState::Ready && !unstored_.empty() ? RecordsState::Unavailable
                                                                        : opened_.state();
}

const std::string& RecordsDatabase::problem() const {
    return opened_.state() == RecordsState::Ready && !unstored_.empty() ? unstored_
                                                                        : opened_.problem();
}

bool RecordsDatabase::BeginWrite() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (opened_.state() != RecordsState::Ready) {
            return false;
        }
        const int code = opened_.connection().Execute("BEGIN IMMEDIATE");
        if (code != SQLITE_OK) {
            return opened_.FailWith(code);
        }
        // Deleted or replaced since it was opened: what the path names now takes the write.
        if (!opened_.connection().FileHasMoved()) {
            return true;
        }
        opened_.connection().Execute("ROLLBACK");
        opened_.Connect();
    }
    return opened_.Fail(Problem(Reason(SQLITE_CANTOPEN), opened_.path()));
}

bool RecordsDatabase::EndWrite(int code) {
    if (code == SQLITE_OK) {
        code = opened_.connection().Execute("COMMIT");
    }
    if (code != SQLITE_OK) {
        opened_.connection().Execute("ROLLBACK");
        return opened_.FailWith(code);
    }
    // The file itself holds the whole history from now on, whatever becomes of the log.
    opened_.connection().Execute("PRAGMA wal_checkpoint(TRUNCATE)");
    return true;
}

bool RecordsDatabase::Add(const AttackRecord& record) {
    if (record.splitTenths.size() > static_cast<std::size_t>(kMostSplits) ||
        record.puzzleCodes.size() > static_cast<std::size_t>(kAttackAnswers)) {
        return false;
    }
    opened_.Connect();
    bool stored = false;
    if (BeginWrite()) {
        Statement& insert = opened_.insert();
        BindAttack(insert, record);
        int code = insert.Step();
        insert.Reset();
        code = code == SQLITE_DONE ? SQLITE_OK : code;
        if (code == SQLITE_OK) {
            lastAddedId_ = opened_.connection().LastInsertId();
        }
        stored = EndWrite(code);
    }
    unstored_ = stored ? std::string() : opened_.problem();
    opened_.Disconnect();
    return stored;
}

std::optional<std::vector<AttackRecord>> RecordsDatabase::All() const {
    std::vector<AttackRecord> attacks;
    if (!Each(Order::NewestFirst,
              [&attacks](const AttackRecord& attack) { attacks.push_back(attack); })) {
        return std::nullopt;
    }
    return attacks;
}

std::optional<std::vector<AttackRecord>> RecordsDatabase::Daily() const {
    std::vector<AttackRecord> attacks;
    if (!Select(Selection::Daily,
                [&attacks](const AttackRecord& attack) { attacks.push_back(attack); })) {
        return std::nullopt;
    }
    return attacks;
}

bool RecordsDatabase::Each(Order order,
                           const std::function<void(const AttackRecord&)>& take) const {
    return Select(order == Order::NewestFirst ? Selection::NewestFirst : Selection::OldestFirst,
                  take);
}

bool RecordsDatabase::Select(Selection selection,
                             const std::function<void(const AttackRecord&)>& take) const {
    opened_.Connect();
    int code = SQLITE_OK;
    Statement select;
    if (opened_.selectAll()) {
        select = selection == Selection::NewestFirst
                     ? std::move(opened_.selectAll())
                     : Statement(opened_.connection(),
                                 SelectSql(selection, opened_.schemaVersion()).c_str(), code);
    }
    if (!select) {
        opened_.Disconnect();
        return code == SQLITE_OK ? false : opened_.FailWith(code);
    }
    // One record, filled anew for each row: a million rows cost no more memory than one.
    AttackRecord attack;
    while ((code = select.Step()) == SQLITE_ROW) {
        // A row that a newer game wrote in a way this one does not know is left out.
        if (ReadAttack(select, attack)) {
            take(attack);
        }
    }
    select = Statement();
    opened_.Disconnect();
    if (code != SQLITE_DONE) {
        return opened_.FailWith(code);
    }
    return true;
}

bool RecordsDatabase::Clear() {
    opened_.Connect();
    bool cleared = false;
    if (BeginWrite()) {
        Statement& deleteAll = opened_.deleteAll();
        const int code = deleteAll.Step();
        deleteAll.Reset();
        cleared = EndWrite(code == SQLITE_DONE ? SQLITE_OK : code);
    }
    opened_.Disconnect();
    return cleared;
}

}  // namespace corvil::records
