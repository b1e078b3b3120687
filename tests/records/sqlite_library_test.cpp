// SQLite is found when the first database opens: a system without the library, or with another
// library under its name, leaves the records unavailable and nothing else broken.
#include "records/sqlite_library.h"

#include <gtest/gtest.h>

namespace corvil::records {
namespace {

TEST(SqliteLibrary, IsLoadedOnlyWhenThereAndWhole) {
    EXPECT_EQ(LoadSqliteLibrary("libcorvil-no-such-library.so.0"), nullptr);
    // A library that loads but has none of SQLite's functions.
    EXPECT_EQ(LoadSqliteLibrary("libm.so.6"), nullptr);

    const auto library = LoadSqliteLibrary(SqliteLibraryFile());
    ASSERT_NE(library, nullptr);
    sqlite3* handle = nullptr;
    ASSERT_EQ(library->sqlite3_open_v2(":memory:", &handle, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    EXPECT_EQ(library->sqlite3_exec(handle, "CREATE TABLE t (x)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    library->sqlite3_close_v2(handle);
}

}  // namespace
}  // namespace corvil::records
