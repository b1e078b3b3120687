// The game's history of time attacks: one SQLite database, one row per attack.
#include "records/records_database.h"

#include <array>
#include <cstdlib>
#include <iostream>
#include <system_error>

#include "records/sqlite_library.h"
#include "settings/user_directories.h"

namespace corvil::records {

namespace fs = std::filesystem;

namespace {

// The schema this program writes, kept in PRAGMA user_version. Step v of the migrations takes a
// database of version v to v + 1, so that a file of any older version is brought up to date.
constexpr int kSchemaVersion = 1;
constexpr std::array<const char*, kSchemaVersion> kMigrations = {
    "CREATE TABLE attacks ("
    " id INTEGER PRIMARY KEY,"
    " started_utc TEXT NOT NULL,"
    " outcome TEXT NOT NULL CHECK (outcome IN ('won', 'time up', 'abandoned')),"
    " total_tenths INTEGER NOT NULL CHECK (typeof(total_tenths) = 'integer'),"
    " split1_tenths INTEGER CHECK (split1_tenths IS NULL OR typeof(split1_tenths) = 'integer'),"
    " split2_tenths INTEGER CHECK (split2_tenths IS NULL OR typeof(split2_tenths) = 'integer'),"
    " split3_tenths INTEGER CHECK (split3_tenths IS NULL OR typeof(split3_tenths) = 'integer'));"
    "PRAGMA user_version = 1;",
};

// Long enough for another copy of the game to finish storing its attack, short enough that a
// copy stopped while it holds the lock costs a player a moment and no more.
constexpr int kBusyTimeoutMs = 250;

constexpr const char* kInsertSql =
    "INSERT INTO attacks (started_utc, outcome, total_tenths, split1_tenths, split2_tenths,"
    " split3_tenths) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
constexpr const char* kSelectAllSql =
    "SELECT id, started_utc, outcome, total_tenths, split1_tenths, split2_tenths, split3_tenths"
    " FROM attacks ORDER BY id DESC";
constexpr const char* kDeleteAllSql = "DELETE FROM attacks";

// How the file stores an outcome: words that a reader of the file with other tools understands.
std::string_view StoredOutcome(AttackOutcome outcome) {
    switch (outcome) {
        case AttackOutcome::Won:
            return "won";
        case AttackOutcome::TimeUp:
            return "time up";
        case AttackOutcome::Abandoned:
            break;
    }
    return "abandoned";
}

std::optional<AttackOutcome> OutcomeStored(std::string_view stored) {
    for (AttackOutcome outcome :
         {AttackOutcome::Won, AttackOutcome::TimeUp, AttackOutcome::Abandoned}) {
        if (stored == StoredOutcome(outcome)) {
            return outcome;
        }
    }
    return std::nullopt;
}

// What went wrong, in the player's words, from SQLite's result code.
std::string Reason(int code) {
    switch (code & 0xff) {
        case SQLITE_CANTOPEN:
            return "ファイルを開けません";
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return "ファイルが壊れています";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "ほかのコピーが使用中です";
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return "ファイルに書き込めません";
        case SQLITE_FULL:
            return "ディスクがいっぱいです";
        case SQLITE_IOERR:
            return "読み書きに失敗しました";
        default:
            return std::string("データベースの誤り (") + ErrorText(code) + ")";
    }
}

std::string Problem(std::string_view reason, const fs::path& path) {
    return std::string(reason) + ": " + path.string();
}

// The schema version the file holds, or SQLite's error code.
std::optional<int> UserVersion(const Connection& connection, int& code) {
    Statement statement(connection, "PRAGMA user_version", code);
    if (!statement) {
        return std::nullopt;
    }
    code = statement.Step();
    if (code != SQLITE_ROW) {
        return std::nullopt;
    }
    code = SQLITE_OK;
    return static_cast<int>(statement.Integer(0));
}

// Brings a file of an older schema up to this one in one transaction, which another copy doing
// the same at the same moment waits for; the version is read again once the file is ours.
int Migrate(const Connection& connection) {
    int code = connection.Execute("BEGIN IMMEDIATE");
    if (code != SQLITE_OK) {
        return code;
    }
    std::optional<int> version = UserVersion(connection, code);
    for (int step = version.value_or(kSchemaVersion); code == SQLITE_OK && step < kSchemaVersion;
         ++step) {
        code = connection.Execute(kMigrations[step]);
    }
    if (code == SQLITE_OK) {
        code = connection.Execute("COMMIT");
    }
    if (code != SQLITE_OK) {
        connection.Execute("ROLLBACK");
    }
    return code;
}

}  // namespace

RecordsDatabase RecordsDatabase::Open(const fs::path& path) {
    RecordsDatabase database;
    database.path_ = path;
    if (path.empty()) {
        database.Fail("記録の置き場所がわかりません");
        return database;
    }
    std::error_code error;
    if (fs::is_directory(path, error)) {
        database.Fail(Problem("同じ名前のフォルダーがあります", path));
        return database;
    }
    // The player's data directory may not exist yet; where it cannot be made, opening says so.
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), error);
    }
    if (Sqlite() == nullptr) {
        database.Fail(std::string("SQLite を読み込めません: ") + SqliteLibraryFile());
        return database;
    }
    int code = SQLITE_OK;
    database.connection_ = Connection::Open(path, false, code);
    if (!database.connection_) {
        database.Fail(Problem(Reason(code), path));
        return database;
    }
    database.connection_.SetBusyTimeout(kBusyTimeoutMs);
    std::optional<int> version = UserVersion(database.connection_, code);
    if (version && *version < kSchemaVersion && !database.connection_.ReadOnly()) {
        // A rollback journal is as safe, but WAL lets the records window read while a copy writes.
        database.connection_.Execute("PRAGMA journal_mode = WAL");
        code = Migrate(database.connection_);
        if (code == SQLITE_OK) {
            version = UserVersion(database.connection_, code);
        }
    }
    if (!version || code != SQLITE_OK) {
        database.Fail(Problem(Reason(code), path));
        return database;
    }
    if (*version < kSchemaVersion) {
        database.Fail(Problem(Reason(SQLITE_READONLY), path));  // too old, and cannot be written
        return database;
    }

    if (*version > kSchemaVersion) {
        // Written by a newer game: read what this one understands, and never write.
        database.connection_ = Connection::Open(path, true, code);
        database.state_ = RecordsState::ReadOnlyNewerSchema;
        database.problem_ = Problem("新しい版のゲームの記録なので、読むだけにします", path);
        std::cerr << "corvil: " << path.string() << " holds records of a newer version (schema "
                  << *version << ", this one writes " << kSchemaVersion
                  << "); they are read, not written\n";
        if (database.connection_) {
            database.selectAll_ = Statement(database.connection_, kSelectAllSql, code);
        }
        return database;
    }

    // Every later write needs all three; a file that lacks the table is no records database.
    database.selectAll_ = Statement(database.connection_, kSelectAllSql, code);
    if (database.selectAll_) {
        database.insert_ = Statement(database.connection_, kInsertSql, code);
    }
    if (database.insert_) {
        database.deleteAll_ = Statement(database.connection_, kDeleteAllSql, code);
    }
    if (!database.deleteAll_) {
        database.Fail(Problem(
            code == SQLITE_ERROR ? "記録のデータベースではありません" : Reason(code), path));
        return database;
    }
    if (database.connection_.ReadOnly()) {
        database.Fail(Problem(Reason(SQLITE_READONLY), path));
        return database;
    }
    // Safe against a killed process in WAL mode; only a lost power supply can undo the latest.
    database.connection_.Execute("PRAGMA synchronous = NORMAL");
    database.state_ = RecordsState::Ready;
    return database;
}

RecordsState RecordsDatabase::state() const {
    return state_;
}

const std::string& RecordsDatabase::problem() const {
    return problem_;
}

bool RecordsDatabase::Fail(std::string problem) const {
    state_ = RecordsState::Unavailable;
    problem_ = std::move(problem);
    return false;
}

bool RecordsDatabase::Add(const AttackRecord& record) {
    if (state_ != RecordsState::Ready) {
        return false;
    }
    if (record.splitTenths.size() > static_cast<std::size_t>(kMostSplits)) {
        return false;
    }
    insert_.Bind(1, record.startedUtc);
    insert_.Bind(2, StoredOutcome(record.outcome));
    insert_.Bind(3, std::int64_t{record.totalTenths});
    for (int split = 0; split < kMostSplits; ++split) {
        if (static_cast<std::size_t>(split) < record.splitTenths.size()) {
            insert_.Bind(4 + split, std::int64_t{record.splitTenths[split]});
        } else {
            insert_.BindNull(4 + split);
        }
    }
    const int code = insert_.Step();
    insert_.Reset();
    if (code != SQLITE_DONE) {
        return Fail(Problem(Reason(code), path_));
    }
    return true;
}

std::optional<std::vector<AttackRecord>> RecordsDatabase::All() const {
    if (!selectAll_) {
        return std::nullopt;
    }
    std::vector<AttackRecord> attacks;
    int code = SQLITE_ROW;
    while ((code = selectAll_.Step()) == SQLITE_ROW) {
        // A row that a newer game wrote in a way this one does not know is left out.
        const std::optional<AttackOutcome> outcome = OutcomeStored(selectAll_.TextView(2));
        if (!outcome) {
            continue;
        }
        AttackRecord& attack = attacks.emplace_back();
        attack.id = selectAll_.Integer(0);
        attack.startedUtc = selectAll_.Text(1);
        attack.outcome = *outcome;
        attack.totalTenths = static_cast<std::int32_t>(selectAll_.Integer(3));
        for (int split = 0; split < kMostSplits; ++split) {
            const std::optional<std::int64_t> tenths = selectAll_.OptionalInteger(4 + split);
            if (!tenths) {
                break;
            }
            attack.splitTenths.push_back(static_cast<std::int32_t>(*tenths));
        }
    }
    selectAll_.Reset();
    if (code != SQLITE_DONE) {
        Fail(Problem(Reason(code), path_));
        return std::nullopt;
    }
    return attacks;
}

bool RecordsDatabase::Clear() {
    if (state_ != RecordsState::Ready) {
        return false;
    }
    const int code = deleteAll_.Step();
    deleteAll_.Reset();
    if (code != SQLITE_DONE) {
        return Fail(Problem(Reason(code), path_));
    }
    return true;
}

fs::path RecordsFileFor(const fs::path& settingsFile) {
    if (settingsFile.empty()) {
        return {};
    }
    return settingsFile.parent_path() / (settingsFile.stem().string() + ".records.sqlite");
}

fs::path GameRecordsFile(const fs::path& settingsFile, const fs::path& executable) {
    if (settingsFile.empty() || settingsFile.parent_path() == executable.parent_path()) {
        return RecordsFileFor(settingsFile);
    }
    const std::optional<fs::path> data = UserDirectory("XDG_DATA_HOME", ".local/share");
    if (!data) {
        return {};
    }
    return RecordsFileFor(*data / "corvil" / settingsFile.filename());
}

}  // namespace corvil::records
