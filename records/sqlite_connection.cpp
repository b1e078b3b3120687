// A thin owner of SQLite's connection and statement handles, with values bound, never spliced.
#include "records/sqlite_connection.h"

#include <sqlite3.h>

namespace corvil::records {

Connection Connection::Open(const std::filesystem::path& file, bool readOnly, int& code) {
    sqlite3* handle = nullptr;
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    code = sqlite3_open_v2(file.c_str(), &handle, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection connection;
    // SQLite hands out a handle even when opening fails; it is closed here all the same.
    connection.handle_.reset(handle);
    if (code != SQLITE_OK) {
        connection.handle_.reset();
    }
    return connection;
}

int Connection::Execute(const char* sql) const {
    return sqlite3_exec(handle_.get(), sql, nullptr, nullptr, nullptr);
}

std::string Connection::Message() const {
    return handle_ ? sqlite3_errmsg(handle_.get()) : "no connection";
}

bool Connection::ReadOnly() const {
    return sqlite3_db_readonly(handle_.get(), "main") == 1;
}

void Connection::Closer::operator()(sqlite3* handle) const {
    sqlite3_close_v2(handle);
}

Statement::Statement(const Connection& connection, const char* sql, int& code) {
    sqlite3_stmt* handle = nullptr;
    code = sqlite3_prepare_v3(connection.handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &handle,
                              nullptr);
    handle_.reset(handle);
    if (code != SQLITE_OK) {
        handle_.reset();
    }
}

void Statement::Bind(int parameter, std::int64_t value) {
    sqlite3_bind_int64(handle_.get(), parameter, value);
}

void Statement::Bind(int parameter, std::string_view text) {
    sqlite3_bind_text64(handle_.get(), parameter, text.data(), text.size(), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
}

void Statement::BindNull(int parameter) {
    sqlite3_bind_null(handle_.get(), parameter);
}

int Statement::Step() {
    return sqlite3_step(handle_.get());
}

void Statement::Reset() {
    sqlite3_reset(handle_.get());
    sqlite3_clear_bindings(handle_.get());
}

std::int64_t Statement::Integer(int column) const {
    return sqlite3_column_int64(handle_.get(), column);
}

std::optional<std::int64_t> Statement::OptionalInteger(int column) const {
    if (sqlite3_column_type(handle_.get(), column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return Integer(column);
}

std::string Statement::Text(int column) const {
    return std::string(TextView(column));
}

std::string_view Statement::TextView(int column) const {
    const unsigned char* text = sqlite3_column_text(handle_.get(), column);
    if (text == nullptr) {
        return {};
    }
    return std::string_view(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(handle_.get(), column)));
}

void Statement::Finaliser::operator()(sqlite3_stmt* handle) const {
    sqlite3_finalize(handle);
}

}  // namespace corvil::records
