// SQLite's functions, found in libsqlite3 when the first database opens rather than when the
// program starts: loading the library costs the game's start-up about a millisecond, and the
// game's window opens long before its first attack is recorded.
#pragma once

#include <sqlite3.h>

#include <memory>

namespace corvil::records {

// Every SQLite function this program calls, each named once.
#define CORVIL_SQLITE_FUNCTIONS(FUNCTION) \
    FUNCTION(sqlite3_open_v2)             \
    FUNCTION(sqlite3_close_v2)            \
    FUNCTION(sqlite3_busy_timeout)        \
    FUNCTION(sqlite3_exec)                \
    FUNCTION(sqlite3_errmsg)              \
    FUNCTION(sqlite3_db_readonly)         \
    FUNCTION(sqlite3_file_control)        \
    FUNCTION(sqlite3_last_insert_rowid)   \
    FUNCTION(sqlite3_prepare_v3)          \
    FUNCTION(sqlite3_bind_int64)          \
    FUNCTION(sqlite3_bind_text64)         \
    FUNCTION(sqlite3_bind_null)           \
    FUNCTION(sqlite3_step)                \
    FUNCTION(sqlite3_reset)               \
    FUNCTION(sqlite3_clear_bindings)      \
    FUNCTION(sqlite3_column_type)         \
    FUNCTION(sqlite3_column_int64)        \
    FUNCTION(sqlite3_column_text)         \
    FUNCTION(sqlite3_column_bytes)        \
    FUNCTION(sqlite3_finalize)

struct SqliteLibrary {
#define CORVIL_SQLITE_POINTER(name) decltype(&::name) name = nullptr;
    CORVIL_SQLITE_FUNCTIONS(CORVIL_SQLITE_POINTER)
#undef CORVIL_SQLITE_POINTER
};

// The library `file` names, loaded with every function above; null when it cannot be loaded or
// lacks one of them. The library stays loaded for the rest of the run.
std::unique_ptr<const SqliteLibrary> LoadSqliteLibrary(const char* file);

// The system's libsqlite3, loaded at the first call and kept for the rest of the run; null when
// the system has none.
const SqliteLibrary* Sqlite();

// The name of the system's library, for a player's message.
const char* SqliteLibraryFile();

}  // namespace corvil::records
