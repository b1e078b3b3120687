// The game's history of time attacks: one SQLite database, one row per attack.
#include "records/records_database.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string_view>
#include <system_error>

#include "records/sqlite_library.h"
#include "settings/user_directories.h"

namespace corvil::records {

namespace fs = std::filesystem;

namespace {

// The schema this program writes, kept in PRAGMA user_version. Step v of the migrations takes a
// database of version v to v + 1, so that a file of any older version is brought up to date.
constexpr int kSchemaVersion = 1;
// Marks a file as this game's history, in PRAGMA application_id: "Corv".
constexpr std::int64_t kApplicationId = 0x436f7276;
// The table as SQLite keeps its text in sqlite_master, which tells an older file of this game
// that has no application id yet from another program's file.
constexpr std::string_view kCreateAttacksSql =
    "CREATE TABLE attacks ("
    " id INTEGER PRIMARY KEY,"
    " started_utc TEXT NOT NULL,"
    " outcome TEXT NOT NULL CHECK (outcome IN ('won', 'time up', 'abandoned')),"
    " total_tenths INTEGER NOT NULL CHECK (typeof(total_tenths) = 'integer'),"
    " split1_tenths INTEGER CHECK (split1_tenths IS NULL OR typeof(split1_tenths) = 'integer'),"
    " split2_tenths INTEGER CHECK (split2_tenths IS NULL OR typeof(split2_tenths) = 'integer'),"
    " split3_tenths INTEGER CHECK (split3_tenths IS NULL OR typeof(split3_tenths) = 'integer'))";
// Each step's SQL; the version and the application id are written after the last step.
constexpr std::array<std::string_view, kSchemaVersion> kMigrations = {
    kCreateAttacksSql,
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
constexpr const char* kSelectOldestFirstSql =
    "SELECT id, started_utc, outcome, total_tenths, split1_tenths, split2_tenths, split3_tenths"
    " FROM attacks ORDER BY id";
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
            // SQLite's own words are English: the player gets its number, to look up or report.
            return "データベースの誤り (" + std::to_string(code) + ")";
    }
}

std::string Problem(std::string_view reason, const fs::path& path) {
    return std::string(reason) + ": " + path.string();
}

// The value of a PRAGMA that gives one integer, or nothing with SQLite's error code.
std::optional<std::int64_t> PragmaInteger(const Connection& connection, const char* sql,
                                          int& code) {
    Statement statement(connection, sql, code);
    if (!statement) {
        return std::nullopt;
    }
    code = statement.Step();
    if (code != SQLITE_ROW) {
        return std::nullopt;
    }
    code = SQLITE_OK;
    return statement.Integer(0);
}

// What a file holds, judged by reading alone: nothing yet, this game's history (of a version) or
// anything else.
enum class Holder { Nothing, ThisGame, AnotherProgram };
struct FileContents {
    Holder holder = Holder::Nothing;
    int version = 0;
    bool marked = false;  // carries this game's application id
};

// The last version whose files were written without the application id.
constexpr int kLastUnmarkedVersion = 1;

std::optional<FileContents> ContentsOf(const Connection& connection, int& code) {
    const std::optional<std::int64_t> application =
        PragmaInteger(connection, "PRAGMA application_id", code);
    if (!application) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> version =
        PragmaInteger(connection, "PRAGMA user_version", code);
    if (!version) {
        return std::nullopt;
    }
    Statement schema(connection, "SELECT type, name, tbl_name, sql FROM sqlite_master", code);
    if (!schema) {
        return std::nullopt;
    }
    int objects = 0;
    bool onlyAttacks = true;
    while ((code = schema.Step()) == SQLITE_ROW) {
        ++objects;
        onlyAttacks = onlyAttacks && schema.TextView(0) == "table" &&
                      schema.TextView(1) == "attacks" && schema.TextView(2) == "attacks" &&
                      schema.TextView(3) == kCreateAttacksSql;
    }
    if (code != SQLITE_DONE) {
        return std::nullopt;
    }
    code = SQLITE_OK;
    FileContents contents;
    contents.version = static_cast<int>(*version);
    if (*application == kApplicationId) {
        contents.holder = Holder::ThisGame;
        contents.marked = true;
    } else if (*application != 0) {
        contents.holder = Holder::AnotherProgram;
    } else if (objects == 0 && *version == 0) {
        contents.holder = Holder::Nothing;
    } else if (objects == 1 && onlyAttacks && *version == kLastUnmarkedVersion) {
        contents.holder = Holder::ThisGame;
    } else {
        contents.holder = Holder::AnotherProgram;
    }
    return contents;
}

// Brings an empty file or one of this game's older schema up to this one, and marks it as this
// game's, in one transaction, which another copy doing the same at the same moment waits for;
// what the file holds is judged again once the file is ours. `foreign` tells that it turned out
// to be another program's, which is left as it was.
int Migrate(const Connection& connection, bool& foreign) {
    int code = connection.Execute("BEGIN IMMEDIATE");
    if (code != SQLITE_OK) {
        return code;
    }
    const std::optional<FileContents> contents = ContentsOf(connection, code);
    foreign = contents && contents->holder == Holder::AnotherProgram;
    if (contents && !foreign) {
        // A newer copy may have written the file in between: then it is no longer this one's.
        if (contents->version > kSchemaVersion) {
            code = SQLITE_READONLY;
        }
        for (int step = contents->version; code == SQLITE_OK && step < kSchemaVersion; ++step) {
            code = connection.Execute(std::string(kMigrations[step]).c_str());
        }
        if (code == SQLITE_OK) {
            code = connection.Execute(
                ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
        }
        if (code == SQLITE_OK) {
            code = connection.Execute(
                ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
        }
    }
    if (code == SQLITE_OK && !foreign) {
        code = connection.Execute("COMMIT");
    }
    if (code != SQLITE_OK || foreign) {
        connection.Execute("ROLLBACK");
    }
    return code;
}

// Whether the header says the file holds more pages than it has: a file cut short, in which
// SQLite would find the rows of the pages that are left and store beside them.
bool CutShort(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 100> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) {
        return false;  // shorter than a header, which SQLite refuses itself
    }
    const auto number = [&header](std::size_t at, std::size_t bytes) {
        std::uint64_t value = 0;
        for (std::size_t k = 0; k < bytes; ++k) {
            value = value << 8 | header[at + k];
        }
        return value;
    };
    constexpr std::string_view kMagic{"SQLite format 3\0", 16};
    if (std::string_view(reinterpret_cast<const char*>(header.data()), kMagic.size()) != kMagic) {
        return false;
    }
    // The page count holds only when the write that set it also set "version valid for".
    if (number(24, 4) != number(92, 4)) {
        return false;
    }
    const std::uint64_t pageSize = number(16, 2) == 1 ? 65536 : number(16, 2);
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    return !error && size < number(28, 4) * pageSize;
}

// Whether this process may make files beside `file`: SQLite's log and its shared memory.
bool FolderWritable(const fs::path& file) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    return access(folder.c_str(), W_OK) == 0;
}

// Whether this process may write the file and make its log beside it.
bool Writable(const fs::path& file) {
    return access(file.c_str(), W_OK) == 0 && FolderWritable(file);
}

}  // namespace

RecordsDatabase RecordsDatabase::Open(const fs::path& path) {
    RecordsDatabase database;
    database.path_ = path;
    database.Connect();
    database.Disconnect();
    return database;
}

void RecordsDatabase::Connect() const {
    Disconnect();
    state_ = RecordsState::Unavailable;
    problem_.clear();
    readAsImmutable_ = false;
    if (path_.empty()) {
        Fail("記録の置き場所がわかりません");
        return;
    }
    std::error_code error;
    const fs::file_status status = fs::status(path_, error);
    if (fs::is_directory(status)) {
        Fail(Problem("同じ名前のフォルダーがあります", path_));
        return;
    }
    // A device, a pipe or a socket, perhaps behind a link: SQLite would read it and make its
    // journal beside what the link names.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        Fail(Problem("通常のファイルではありません", path_));
        return;
    }
    target_ = path_;
    const bool exists = fs::exists(status);
    // A link to a regular file is opened at the file it names, and SQLite follows no link.
    if (exists && fs::is_symlink(fs::symlink_status(path_, error))) {
        target_ = fs::canonical(path_, error);
        if (error) {
            Fail(Problem(Reason(SQLITE_CANTOPEN), path_));
            return;
        }
    }
    // The player's data directory may not exist yet; where it cannot be made, opening says so.
    if (!exists && path_.has_parent_path()) {
        fs::create_directories(path_.parent_path(), error);
    }
    if (Sqlite() == nullptr) {
        Fail(std::string("SQLite を読み込めません: ") + SqliteLibraryFile());
        return;
    }
    NoteFile();
    if (damaged_ && file_ == damaged_) {
        Fail(Problem(Reason(SQLITE_CORRUPT), path_));
        return;
    }

    int code = SQLITE_OK;
    FileContents contents;
    if (exists && fs::file_size(target_, error) > 0) {
        // Nothing is written, not even the journal mode, before the file is known to be ours.
        if (CutShort(target_)) {
            FailWith(SQLITE_CORRUPT);
            return;
        }
        const bool writable = Writable(target_);
        readAsImmutable_ = !FolderWritable(target_);
        connection_ = Connection::Open(
            target_,
            readAsImmutable_ ? Connection::Access::Immutable : Connection::Access::ReadOnly, code);
        if (!connection_) {
            FailWith(code);
            return;
        }
        connection_.SetBusyTimeout(kBusyTimeoutMs);
        const std::optional<FileContents> found = ContentsOf(connection_, code);
        if (!found) {
            FailWith(code);
            return;
        }
        contents = *found;
        if (contents.holder == Holder::AnotherProgram) {
            Fail(Problem("記録のデータベースではありません", path_));
            return;
        }
        if (contents.version > kSchemaVersion) {
            // Written by a newer game: read what this one understands, and never write, not even
            // the log that a newer copy left.
            state_ = RecordsState::ReadOnlyNewerSchema;
            problem_ = Problem("新しい版のゲームの記録なので、読むだけにします", path_);
            if (!newerTold_) {
                newerTold_ = true;
                std::cerr << "corvil: " << path_.string()
                          << " holds records of a newer version (schema " << contents.version
                          << ", this one writes " << kSchemaVersion
                          << "); they are read, not written\n";
            }
            selectAll_ = Statement(connection_, kSelectAllSql, code);
            return;
        }
        if (!writable) {
            // Read as it is, without a log made beside it; an older schema cannot be read here.
            if (contents.version == kSchemaVersion) {
                selectAll_ = Statement(connection_, kSelectAllSql, code);
            }
            Fail(Problem(Reason(SQLITE_READONLY), path_));
            return;
        }
        connection_ = Connection();
    }

    connection_ = Connection::Open(target_, Connection::Access::ReadWrite, code);
    if (!connection_) {
        FailWith(code);
        return;
    }
    if (!exists && file_) {
        // A new file where one was: its inode may be the old one's again.
        file_.reset();
        ++filesSeen_;
    }
    NoteFile();
    connection_.SetBusyTimeout(kBusyTimeoutMs);
    if (contents.version < kSchemaVersion || !contents.marked) {
        if (contents.holder == Holder::Nothing) {
            // A rollback journal is as safe, but WAL lets the records window read while a copy
            // writes.
            connection_.Execute("PRAGMA journal_mode = WAL");
        }
        bool foreign = false;
        code = Migrate(connection_, foreign);
        if (foreign) {
            Fail(Problem("記録のデータベースではありません", path_));
            return;
        }
        if (code != SQLITE_OK) {
            FailWith(code);
            return;
        }
    }

    // Every later write needs all three; a file that lacks the table is no records database.
    selectAll_ = Statement(connection_, kSelectAllSql, code);
    if (selectAll_) {
        insert_ = Statement(connection_, kInsertSql, code);
    }
    if (insert_) {
        deleteAll_ = Statement(connection_, kDeleteAllSql, code);
    }
    if (!deleteAll_) {
        if (code == SQLITE_ERROR) {
            Fail(Problem("記録のデータベースではありません", path_));
        } else {
            FailWith(code);
        }
        return;
    }
    if (connection_.ReadOnly()) {
        Fail(Problem(Reason(SQLITE_READONLY), path_));
        return;
    }
    // Safe against a killed process in WAL mode; only a lost power supply can undo the latest.
    connection_.Execute("PRAGMA synchronous = NORMAL");
    state_ = RecordsState::Ready;
}

void RecordsDatabase::NoteFile() const {
    struct stat about {};
    std::optional<FileIdentity> found;
    if (stat(target_.c_str(), &about) == 0) {
        found = FileIdentity{about.st_dev, about.st_ino};
    }
    if (found && file_ && found != file_) {
        ++filesSeen_;
    }
    if (found) {
        file_ = found;
    }
}

void RecordsDatabase::Disconnect() const {
    insert_ = Statement();
    selectAll_ = Statement();
    deleteAll_ = Statement();
    // The last connection to close writes the log back into the file and removes it.
    connection_ = Connection();
}

RecordsState RecordsDatabase::state() const {
    return state_ == RecordsState::Ready && !unstored_.empty() ? RecordsState::Unavailable : state_;
}

const std::string& RecordsDatabase::problem() const {
    return state_ == RecordsState::Ready && !unstored_.empty() ? unstored_ : problem_;
}

bool RecordsDatabase::Fail(std::string problem) const {
    state_ = RecordsState::Unavailable;
    problem_ = std::move(problem);
    return false;
}

bool RecordsDatabase::FailWith(int code) const {
    // Read as immutable, a file that its owner writes meanwhile may look damaged for a moment.
    if (!readAsImmutable_ && ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB)) {
        damaged_ = file_;
    }
    return Fail(Problem(Reason(code), path_));
}

bool RecordsDatabase::BeginWrite() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (state_ != RecordsState::Ready) {
            return false;
        }
        const int code = connection_.Execute("BEGIN IMMEDIATE");
        if (code != SQLITE_OK) {
            return FailWith(code);
        }
        // Deleted or replaced since it was opened: what the path names now takes the write.
        if (!connection_.FileHasMoved()) {
            return true;
        }
        connection_.Execute("ROLLBACK");
        Connect();
    }
    return Fail(Problem(Reason(SQLITE_CANTOPEN), path_));
}

bool RecordsDatabase::EndWrite(int code) {
    if (code == SQLITE_OK) {
        code = connection_.Execute("COMMIT");
    }
    if (code != SQLITE_OK) {
        connection_.Execute("ROLLBACK");
        return FailWith(code);
    }
    // The file itself holds the whole history from now on, whatever becomes of the log.
    connection_.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
    return true;
}

bool RecordsDatabase::Add(const AttackRecord& record) {
    if (record.splitTenths.size() > static_cast<std::size_t>(kMostSplits)) {
        return false;
    }
    Connect();
    bool stored = false;
    if (BeginWrite()) {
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
        int code = insert_.Step();
        insert_.Reset();
        code = code == SQLITE_DONE ? SQLITE_OK : code;
        if (code == SQLITE_OK) {
            lastAddedId_ = connection_.LastInsertId();
        }
        stored = EndWrite(code);
    }
    unstored_ = stored ? std::string() : problem_;
    Disconnect();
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

bool RecordsDatabase::Each(Order order,
                           const std::function<void(const AttackRecord&)>& take) const {
    Connect();
    int code = SQLITE_OK;
    Statement select;
    if (selectAll_) {
        select = order == Order::NewestFirst ? std::move(selectAll_)
                                             : Statement(connection_, kSelectOldestFirstSql, code);
    }
    if (!select) {
        Disconnect();
        return code == SQLITE_OK ? false : FailWith(code);
    }
    // One record, filled anew for each row: a million rows cost no more memory than one.
    AttackRecord attack;
    while ((code = select.Step()) == SQLITE_ROW) {
        // A row that a newer game wrote in a way this one does not know is left out.
        const std::optional<AttackOutcome> outcome = OutcomeStored(select.TextView(2));
        if (!outcome) {
            continue;
        }
        attack.id = select.Integer(0);
        attack.startedUtc.assign(select.TextView(1));
        attack.outcome = *outcome;
        attack.totalTenths = static_cast<std::int32_t>(select.Integer(3));
        attack.splitTenths.clear();
        for (int split = 0; split < kMostSplits; ++split) {
            const std::optional<std::int64_t> tenths = select.OptionalInteger(4 + split);
            if (!tenths) {
                break;
            }
            attack.splitTenths.push_back(static_cast<std::int32_t>(*tenths));
        }
        take(attack);
    }
    select = Statement();
    Disconnect();
    if (code != SQLITE_DONE) {
        return FailWith(code);
    }
    return true;
}

bool RecordsDatabase::Clear() {
    Connect();
    bool cleared = false;
    if (BeginWrite()) {
        int code = deleteAll_.Step();
        deleteAll_.Reset();
        cleared = EndWrite(code == SQLITE_DONE ? SQLITE_OK : code);
    }
    Disconnect();
    return cleared;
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
