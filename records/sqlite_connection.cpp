// A thin owner of SQLite's connection and statement handles, with values bound, never spliced.
#include "records/sqlite_connection.h"

#include "records/sqlite_library.h"

namespace corvil::records {

namespace {

// The library behind a handle: only a loaded library hands out a connection or a statement.
const SqliteLibrary& Loaded() {
    return *Sqlite();
}

}  // namespace

namespace {

// `file` as an SQLite URI that opens it immutable: every byte but the plainest escaped.
std::string ImmutableUri(const std::filesystem::path& file) {
    std::string uri = "file:";
    constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : file.string()) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || byte == '/' || byte == '.' || byte == '-' ||
            byte == '_') {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0xf];
        }
    }
    return uri + "?immutable=1";
}

}  // namespace

Connection Connection::Open(const std::filesystem::path& file, Access access, int& code) {
    const SqliteLibrary* sqlite = Sqlite();
    if (sqlite == nullptr) {
        code = SQLITE_CANTOPEN;
        return {};
    }
    sqlite3* handle = nullptr;
    int flags = SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
    std::string name = file.string();
    switch (access) {
        case Access::ReadWrite:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
            break;
        case Access::ReadOnly:
            flags |= SQLITE_OPEN_READONLY;
            break;
        case Access::Immutable:
            flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
            name = ImmutableUri(file);
            break;
    }
    code = sqlite->sqlite3_open_v2(name.c_str(), &handle, flags, nullptr);
    Connection connection;
    // SQLite hands out a handle even when opening fails; it is closed here all the same.
    connection.handle_.reset(handle);
    if (code != SQLITE_OK) {
        connection.handle_.reset();
    }
    return connection;
}

// One call may hold several statements split by semicolons, as a migration step does; SQLite stops
// at the first that fails and gives its code.
int Connection::Execute(const char* sql) const {
    return Loaded().sqlite3_exec(handle_.get(), sql, nullptr, nullptr, nullptr);
}

std::string Connection::Message() const {
    return handle_ ? Loaded().sqlite3_errmsg(handle_.get()) : "no connection";
}

void Connection::SetBusyTimeout(int milliseconds) const {
    Loaded().sqlite3_busy_timeout(handle_.get(), milliseconds);
}

bool Connection::ReadOnly() const {
    return Loaded().sqlite3_db_readonly(handle_.get(), "main") == 1;
}

bool Connection::FileHasMoved() const {
    int moved = 0;
    const int code =
        Loaded().sqlite3_file_control(handle_.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved);
    return code == SQLITE_OK && moved != 0;
}

std::int64_t Connection::LastInsertId() const {
    return Loaded().sqlite3_last_insert_rowid(handle_.get());
}

// The v2 close waits for statements not yet finalised. Assigning a new RecordsDatabase replaces
// connection_ before the statements, and a plain sqlite3_close would refuse then and leak the
// handle.
void Connection::Closer::operator()(sqlite3* handle) const {
    Loaded().sqlite3_close_v2(handle);
}

Statement::Statement(const Connection& connection, const char* sql, int& code) {
    if (!connection) {
        code = SQLITE_MISUSE;
        return;
    }
    sqlite3_stmt* handle = nullptr;
    code = Loaded().sqlite3_prepare_v3(connection.handle(), sql, -1, SQLITE_PREPARE_PERSISTENT,
                                       &handle, nullptr);
    handle_.reset(handle);
    if (code != SQLITE_OK) {
        handle_.reset();
    }
}

void Statement::Bind(int parameter, std::int64_t value) {
    Loaded().sqlite3_bind_int64(handle_.get(), parameter, value);
}

void Statement::Bind(int parameter, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's string need not
    // live until Step().
    Loaded().sqlite3_bind_text64(handle_.get(), parameter, text.data(), text.size(),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
}

void Statement::BindNull(int parameter) {
    Loaded().sqlite3_bind_null(handle_.get(), parameter);
}

int Statement::Step() {
    return Loaded().sqlite3_step(handle_.get());
}

void Statement::Reset() {
    // Resetting ends the run and lets go of its locks but keeps the bound values, hence the second
    // call. Its result only repeats an error that Step() has already given.
    Loaded().sqlite3_reset(handle_.get());
    Loaded().sqlite3_clear_bindings(handle_.get());
}

std::int64_t Statement::Integer(int column) const {
    return Loaded().sqlite3_column_int64(handle_.get(), column);
}

std::optional<std::int64_t> Statement::OptionalInteger(int column) const {
    if (IsNull(column)) {
        return std::nullopt;
    }
    return Integer(column);
}

bool Statement::IsNull(int column) const {
    return Loaded().sqlite3_column_type(handle_.get(), column) == SQLITE_NULL;
}

std::string Statement::Text(int column) const {
    return std::string(TextView(column));
}

std::string_view Statement::TextView(int column) const {
    const unsigned char* text = Loaded().sqlite3_column_text(handle_.get(), column);
    if (text == nullptr) {
        return {};
    }
    // The length is asked after the text, since sqlite3_column_text may convert the value and so
    // change its byte count.
    return std::string_view(
        reinterpret_cast<const char*>(text),
        static_cast<std::size_t>(Loaded().sqlite3_column_bytes(handle_.get(), column)));
}

void Statement::Finaliser::operator()(sqlite3_stmt* handle) const {
    Loaded().sqlite3_finalize(handle);
}

}  // namespace corvil::records
