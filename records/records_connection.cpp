// Opening the records database: what the path names at that moment, judged and brought up to
// date when it may be written, with the state and the problem that came of it.
#include "records/records_connection.h"

#include <sys/stat.h>

#include <iostream>
#include <system_error>

#include "records/attack_queries.h"
#include "records/history_file_checks.h"
#include "records/records_problem.h"
#include "records/schema_migrations.h"
#include "records/sqlite_library.h"

namespace corvil::records {

namespace fs = std::filesystem;

namespace {

// Long enough for another copy of the game to finish storing its attack, short enough that a
// copy stopped while it holds the lock costs a player a moment and no more.
constexpr int kBusyTimeoutMs = 250;

}  // namespace

void RecordsConnection::Connect() {
    Disconnect();
    state_ = RecordsState::Unavailable;
    problem_.clear();
    readAsImmutable_ = false;
    schemaVersion_ = 0;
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
        schemaVersion_ = contents.version;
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
            selectAll_ = Statement(connection_,
                                   SelectSql(Selection::NewestFirst, schemaVersion_).c_str(), code);
            return;
        }
        if (!writable) {
            // Read as it is, without a log made beside it; the schemas before the first one
            // cannot be read here.
            if (contents.version >= kLastUnmarkedVersion) {
                selectAll_ = Statement(
                    connection_, SelectSql(Selection::NewestFirst, schemaVersion_).c_str(), code);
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
    schemaVersion_ = kSchemaVersion;
    selectAll_ =
        Statement(connection_, SelectSql(Selection::NewestFirst, schemaVersion_).c_str(), code);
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

void RecordsConnection::NoteFile() {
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

void RecordsConnection::Disconnect() {
    insert_ = Statement();
    selectAll_ = Statement();
    deleteAll_ = Statement();
    // The last connection to close writes the log back into the file and removes it.
    connection_ = Connection();
}

bool RecordsConnection::Fail(std::string problem) {
    state_ = RecordsState::Unavailable;
    problem_ = std::move(problem);
    return false;
}

bool RecordsConnection::FailWith(int code) {
    // Read as immutable, a file that its owner writes meanwhile may look damaged for a moment.
    if (!readAsImmutable_ && ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB)) {
        damaged_ = file_;
    }
    return Fail(Problem(Reason(code), path_));
}

}  // namespace corvil::records
