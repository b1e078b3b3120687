// A thin owner of SQLite's connection and statement handles, with values bound, never spliced.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace corvil::records {

class Statement;

// One open database connection, closed with its statements at the end of its life.
class Connection {
  public:
    enum class Access {
        ReadWrite,  // the file is made when missing
        ReadOnly,
        // Read as a file nothing changes: in a folder closed to this process, where SQLite
        // could not make the shared memory that a WAL file is read through.
        Immutable,
    };
    // Opens `file`; on failure the connection is closed and `code` holds SQLite's result. A
    // symbolic link at `file` is never followed.
    static Connection Open(const std::filesystem::path& file, Access access, int& code);

    explicit operator bool() const { return handle_ != nullptr; }
    sqlite3* handle() const { return handle_.get(); }

    // Runs SQL text written in this program, which takes no values; SQLite's result code.
    int Execute(const char* sql) const;
    // SQLite's latest message on this connection.
    std::string Message() const;
    // Whether SQLite opened the file for reading only (write-protected file or folder).
    bool ReadOnly() const;
    // Whether the file opened is no longer the one that its path names (deleted or replaced).
    bool FileHasMoved() const;
    // The row id of the latest row inserted on this connection.
    std::int64_t LastInsertId() const;
    // How long a statement waits for another connection's lock before it gives up.
    void SetBusyTimeout(int milliseconds) const;

  private:
    struct Closer {
        void operator()(sqlite3* handle) const;
    };
    std::unique_ptr<sqlite3, Closer> handle_;
};

// A prepared statement, reset and cleared of its values before each use.
class Statement {
  public:
    Statement() = default;
    // Prepares `sql` on `connection`; `code` holds SQLite's result.
    Statement(const Connection& connection, const char* sql, int& code);

    explicit operator bool() const { return handle_ != nullptr; }

    // Parameters count from 1, as in SQLite.
    void Bind(int parameter, std::int64_t value);
    void Bind(int parameter, std::string_view text);
    void BindNull(int parameter);
    // One step: SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    // Ready for the next use, with every value unbound.
    void Reset();

    std::int64_t Integer(int column) const;
    std::optional<std::int64_t> OptionalInteger(int column) const;
    bool IsNull(int column) const;
    std::string Text(int column) const;
    // The text of `column`, good until the next step or reset.
    std::string_view TextView(int column) const;

  private:
    struct Finaliser {
        void operator()(sqlite3_stmt* handle) const;
    };
    std::unique_ptr<sqlite3_stmt, Finaliser> handle_;
};

}  // namespace corvil::records
