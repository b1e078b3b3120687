// Opening the records database: what the path names at that moment, judged and brought up to
// date when it may be written, with the state and the problem that came of it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "records/sqlite_connection.h"

namespace corvil::records {

enum class RecordsState { Ready, ReadOnlyNewerSchema, Unavailable };

class RecordsConnection {
  public:
    explicit RecordsConnection(std::filesystem::path path = {}) : path_(std::move(path)) {}

    // Opens what the path names now, settles whether it is this game's history and brings it up
    // to date when it may be written; the state and the problem say what came of it.
    void Connect();
    void Disconnect();

    const std::filesystem::path& path() const { return path_; }
    RecordsState state() const { return state_; }
    const std::string& problem() const { return problem_; }
    const Connection& connection() const { return connection_; }
    // Prepared when the file is Ready; selectAll() also when it can only be read.
    Statement& insert() { return insert_; }
    Statement& selectAll() { return selectAll_; }
    Statement& deleteAll() { return deleteAll_; }
    // Counts the times a use found another file at the path than the use before it did.
    int filesSeen() const { return filesSeen_; }
    // The schema of the file as connected, which the selects are made for.
    int schemaVersion() const { return schemaVersion_; }

    // Marks the database unusable, saying why; false.
    bool Fail(std::string problem);
    // Fails with the reason SQLite's `code` gives, and remembers a damaged file as damaged.
    bool FailWith(int code);

  private:
    struct FileIdentity {
        std::uintmax_t device = 0, inode = 0;
        friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    };

    // Keeps the identity of the file at the path, counting a change.
    void NoteFile();

    std::filesystem::path path_;
    // The file the path names, once links to a regular file are resolved.
    std::filesystem::path target_;
    Connection connection_;
    Statement insert_;
    Statement selectAll_;
    Statement deleteAll_;
    RecordsState state_ = RecordsState::Unavailable;
    std::string problem_;
    std::optional<FileIdentity> file_;
    // A file found damaged stays so until another file is at the path: SQLite notices damage
    // only on the pages it reads, and a write must never land in a file known to be broken.
    std::optional<FileIdentity> damaged_;
    int filesSeen_ = 0;
    bool readAsImmutable_ = false;
    bool newerTold_ = false;
    int schemaVersion_ = 0;
};

}  // namespace corvil::records
