// The records database in one process: what is stored comes back, the schema's version is kept
// and respected, and a file that cannot be used is left alone and named, never a crash.
#include "records/records_database.h"

#include <sqlite3.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "records/schema_migrations.h"
#include "tests/records/records_test_support.h"
#include "tests/settings/test_support.h"

namespace corvil::records {
namespace {

using records_test::ExpectedAttack;
using settings_test::ReadBytes;
using settings_test::TemporaryDirectory;
using settings_test::WriteBytes;
namespace fs = std::filesystem;

// The first column of the first row of `sql` on `file`, through a connection of its own, as
// another program would see it; "error: …" when SQLite refuses.
std::string Query(const fs::path& file, const std::string& sql) {
    // The open flags leave out SQLITE_OPEN_CREATE, so asking about a missing file gives an error
    // instead of quietly making an empty database.
    sqlite3* handle = nullptr;
    std::string result;
    if (sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the close. SQLite usually
        // hands back a handle even when opening fails, and that one has to be closed too.
        result = std::string("error: ") + sqlite3_errmsg(handle);
        sqlite3_close(handle);
        return result;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        result = std::string("error: ") + sqlite3_errmsg(handle);
    } else if (const int code = sqlite3_step(statement); code == SQLITE_ROW) {
        // The text belongs to the statement and is gone after sqlite3_finalize, so it is copied
        // into the result first. An SQL NULL comes as a null pointer and is reported as "NULL".
        const unsigned char* text = sqlite3_column_text(statement, 0);
        result = text ? reinterpret_cast<const char*>(text) : "NULL";
    } else if (code != SQLITE_DONE) {
        // SQLITE_DONE is no error: a statement that yields no row, such as ALTER TABLE, leaves the
        // result empty.
        result = std::string("error: ") + sqlite3_errmsg(handle);
    }
    // After a failed prepare the statement is still null, which sqlite3_finalize accepts, so both
    // ways end here.
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return result;
}

// Makes `file` as another program would, running `sql` on it.
std::string Create(const fs::path& file, const char* sql) {
    sqlite3* handle = nullptr;
    sqlite3_open(file.c_str(), &handle);
    const int code = sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
    std::string result = code == SQLITE_OK ? "" : std::string("error: ") + sqlite3_errmsg(handle);
    sqlite3_close(handle);
    return result;
}

// The database hands out the ids, so they are set to zero before comparing with attacks that were
// never stored.
std::vector<AttackRecord> WithoutIds(std::vector<AttackRecord> attacks) {
    for (AttackRecord& attack : attacks) {
        attack.id = 0;
    }
    return attacks;
}

// GoogleTest builds a new fixture for each test, so each has a directory of its own and no
// database file at the start.
class DatabaseTest : public ::testing::Test {
  protected:
    const TemporaryDirectory directory;
    // Initialised from `directory`, and so has to be declared after it.
    const fs::path file = directory.path() / "corvil.records.sqlite";
};

TEST_F(DatabaseTest, WhatIsStoredComesBackWholeNewestFirstWithItsId) {
    std::vector<AttackRecord> stored;
    for (int index = 0; index < 8; ++index) {
        stored.push_back(ExpectedAttack(1, index));
    }
    // Values that would break SQL built by splicing text, and the clock's far ends.
    stored[2].startedUtc = "2026-12-20T00:00:00Z'); DROP TABLE attacks; --";
    stored[5].totalTenths = -30;
    // Negative splits are answers given during the countdown; zero must come back as a split of
    // zero, not as a missing one.
    stored[5].splitTenths = {-25, -1, 0};
    stored[6].totalTenths = 10000;
    {
        // The inner block destroys this object and its connection, so what is compared further
        // down was read back from disk by a second opening.
        RecordsDatabase database = RecordsDatabase::Open(file);
        ASSERT_EQ(database.state(), RecordsState::Ready) << database.problem();
        EXPECT_EQ(database.problem(), "");
        for (const AttackRecord& attack : stored) {
            ASSERT_TRUE(database.Add(attack)) << database.problem();
        }
    }
    const RecordsDatabase reopened = RecordsDatabase::Open(file);
    ASSERT_EQ(reopened.state(), RecordsState::Ready) << reopened.problem();
    const std::optional<std::vector<AttackRecord>> all = reopened.All();
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), stored.size());
    // The ids must fall strictly along the list, so together with the check that the last is above
    // zero, every id is unique and positive.
    for (std::size_t k = 0; k + 1 < all->size(); ++k) {
        EXPECT_GT((*all)[k].id, (*all)[k + 1].id);
    }
    EXPECT_GT(all->back().id, 0);
    const std::vector<AttackRecord> newestFirst(stored.rbegin(), stored.rend());
    // Compares whole records, so a lost split, a changed sign or a start text altered on its way
    // through SQL fails here.
    EXPECT_EQ(WithoutIds(*all), newestFirst);
}

TEST_F(DatabaseTest, TheFileIsAnOrdinaryDatabaseThatOtherToolsCanRead) {
    RecordsDatabase database = RecordsDatabase::Open(file);
    ASSERT_TRUE(database.Add(ExpectedAttack(0, 3)));
    AttackRecord daily = ExpectedAttack(0, 4);
    daily.kind = AttackKind::Daily;
    daily.localDate = "2026-12-21";
    daily.puzzleCodes = {"K7MQ2XWR", "P3HT9CNA"};
    ASSERT_TRUE(database.Add(daily));
    EXPECT_EQ(Query(file, "PRAGMA user_version"), "2");
    EXPECT_EQ(Query(file, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(Query(file,
                    "SELECT started_utc || ' ' || outcome || ' ' || total_tenths || ' ' ||"
                    " split1_tenths || ' ' || split2_tenths || ' ' || split3_tenths || ' ' ||"
                    " kind || ' [' || local_date || '] ' || ifnull(code1, 'NULL') FROM attacks"),
              "2026-12-20T00:00:03Z won 3 0 1 2 ordinary [] NULL");
    EXPECT_EQ(Query(file,
                    "SELECT kind || ' ' || local_date || ' ' || code1 || ' ' || code2 || ' ' ||"
                    " ifnull(code3, 'NULL') FROM attacks WHERE id = 2"),
              "daily 2026-12-21 K7MQ2XWR P3HT9CNA NULL");
    EXPECT_EQ(Query(file, "PRAGMA integrity_check"), "ok");
}

TEST_F(DatabaseTest, ClearEmptiesTheHistoryAndStoringGoesOn) {
    RecordsDatabase database = RecordsDatabase::Open(file);
    ASSERT_TRUE(database.Add(ExpectedAttack(0, 0)));
    ASSERT_TRUE(database.Add(ExpectedAttack(0, 1)));
    ASSERT_TRUE(database.Clear());
    // All must return a list with nothing in it. An empty optional would mean that reading failed,
    // and it does not equal an empty vector.
    EXPECT_EQ(database.All(), std::vector<AttackRecord>{});
    ASSERT_TRUE(database.Add(ExpectedAttack(0, 2)));
    EXPECT_EQ(WithoutIds(*database.All()), std::vector<AttackRecord>{ExpectedAttack(0, 2)});
}

TEST_F(DatabaseTest, AnAttackWithMoreThanThreeSplitsIsRefusedAndTheDatabaseStaysReady) {
    RecordsDatabase database = RecordsDatabase::Open(file);
    AttackRecord attack = ExpectedAttack(0, 3);
    // ExpectedAttack(0, 3) already has three splits, 0, 1 and 2, so this makes a fourth, for which
    // the table has no column.
    attack.splitTenths.push_back(99);
    EXPECT_FALSE(database.Add(attack));
    // The fault lies in the attack and not in the file, so the state stays Ready, unlike the
    // refusal for a locked file, which makes the database Unavailable.
    EXPECT_EQ(database.state(), RecordsState::Ready);
    EXPECT_EQ(database.All(), std::vector<AttackRecord>{});
}

TEST_F(DatabaseTest, AMovedDatabaseKeepsWorkingAndAMissingFolderIsMade) {
    // Neither `data` nor `corvil` exists yet, so opening has to make both levels.
    const fs::path nested = directory.path() / "data" / "corvil" / "corvil.records.sqlite";
    RecordsDatabase database = RecordsDatabase::Open(nested);
    ASSERT_EQ(database.state(), RecordsState::Ready) << database.problem();
    EXPECT_TRUE(database.Add(ExpectedAttack(0, 0)));
    // The connection passes to the new object. Both objects are destroyed at the end of the test,
    // so the moved-from one must no longer hold it, or it would be closed twice.
    RecordsDatabase moved = std::move(database);
    EXPECT_TRUE(moved.Add(ExpectedAttack(0, 1)));
    EXPECT_EQ(moved.All()->size(), 2u);
}

TEST_F(DatabaseTest, AnEmptyFileBecomesTheDatabase) {
    // SQLite takes a file of zero bytes as a database without tables, so it is to be set up like a
    // new one and not refused as damaged.
    WriteBytes(file, "");
    RecordsDatabase database = RecordsDatabase::Open(file);
    ASSERT_EQ(database.state(), RecordsState::Ready) << database.problem();
    EXPECT_TRUE(database.Add(ExpectedAttack(0, 0)));
}

TEST_F(DatabaseTest, ANewerSchemaIsReadButNeverWrittenAndSaysSoOnceOnStderr) {
    {
        RecordsDatabase database = RecordsDatabase::Open(file);
        ASSERT_TRUE(database.Add(ExpectedAttack(0, 0)));
        ASSERT_TRUE(database.Add(ExpectedAttack(0, 1)));
    }
    // A later version that added a column and an outcome this one does not know.
    ASSERT_EQ(Query(file, "ALTER TABLE attacks ADD COLUMN mood TEXT"), "");
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &handle), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(handle,
                           "CREATE TABLE later (x); PRAGMA user_version = 3;"
                           "PRAGMA ignore_check_constraints = ON;"
                           "INSERT INTO attacks (started_utc, outcome, total_tenths)"
                           " VALUES ('2027-01-01T00:00:00Z', 'forfeit', 5);"
                           "PRAGMA wal_checkpoint(TRUNCATE);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(handle);
    sqlite3_close(handle);
    const std::string before = ReadBytes(file);

    testing::internal::CaptureStderr();
    RecordsDatabase database = RecordsDatabase::Open(file);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(database.state(), RecordsState::ReadOnlyNewerSchema);
    EXPECT_NE(database.problem().find(file.string()), std::string::npos) << database.problem();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(file.string()), std::string::npos) << said;
    EXPECT_NE(said.find("newer"), std::string::npos) << said;

    EXPECT_FALSE(database.Add(ExpectedAttack(0, 2)));
    EXPECT_FALSE(database.Clear());
    EXPECT_EQ(WithoutIds(*database.All()),
              (std::vector<AttackRecord>{ExpectedAttack(0, 1), ExpectedAttack(0, 0)}));
    EXPECT_EQ(database.state(), RecordsState::ReadOnlyNewerSchema);
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(Query(file, "PRAGMA user_version"), "3");
    EXPECT_EQ(Query(file, "SELECT count(*) FROM attacks"), "3");
}

TEST_F(DatabaseTest, AnotherProgramsDatabaseIsNotTakenOver) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &handle), SQLITE_OK);
    // The version is deliberately 1, the same as the records database uses, so the number alone
    // cannot tell the two apart; the lack of the expected table has to.
    ASSERT_EQ(sqlite3_exec(handle, "CREATE TABLE notes (text); PRAGMA user_version = 1;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(handle);
    const std::string before = ReadBytes(file);
    RecordsDatabase database = RecordsDatabase::Open(file);
    EXPECT_EQ(database.state(), RecordsState::Unavailable);
    EXPECT_NE(database.problem().find(file.string()), std::string::npos) << database.problem();
    EXPECT_FALSE(database.Add(ExpectedAttack(0, 0)));
    // Nothing may be added to the foreign file on the way to refusing it, neither a table nor a
    // change of journal mode.
    EXPECT_EQ(ReadBytes(file), before);
}

TEST_F(DatabaseTest, ALockHeldByAnotherCopyRefusesTheAttackAndTheNextOpeningStoresIt) {
    RecordsDatabase database = RecordsDatabase::Open(file);
    ASSERT_TRUE(database.Add(ExpectedAttack(0, 0)));
    // A second connection in the same process is enough to play the other copy, as SQLite's locks
    // also work between connections of one process.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // EXCLUSIVE takes the write lock at once, without waiting for a first write, so the attack
    // added next is certain to meet it.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    EXPECT_FALSE(database.Add(ExpectedAttack(0, 1)));
    // One refused write for a held lock already makes this object Unavailable; the way back is a
    // new opening, as done below.
    EXPECT_EQ(database.state(), RecordsState::Unavailable);
    EXPECT_NE(database.problem().find("使用中"), std::string::npos) << database.problem();

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // The new database is opened first and then replaces the old object by assignment.
    database = RecordsDatabase::Open(file);
    ASSERT_EQ(database.state(), RecordsState::Ready) << database.problem();
    EXPECT_TRUE(database.Add(ExpectedAttack(0, 1)));
    // Two and not three: the refused attempt left no row behind, so storing the attack again makes
    // no duplicate.
    EXPECT_EQ(database.All()->size(), 2u);
}

// Between uses no log lies beside the file: the file alone, copied as a player backs it up,
// holds every attack, and a backup put back over it is taken whole.
TEST_F(DatabaseTest, TheFileAloneHoldsTheWholeHistoryAfterEachUse) {
    RecordsDatabase database = RecordsDatabase::Open(file);
    const fs::path backup = directory.path() / "backup.sqlite";
    for (int index = 0; index < 3; ++index) {
        ASSERT_TRUE(database.Add(ExpectedAttack(0, index))) << database.problem();
        EXPECT_FALSE(fs::exists(file.string() + "-wal"));
        fs::copy_file(file, backup, fs::copy_options::overwrite_existing);
        EXPECT_EQ(Query(backup, "SELECT count(*) FROM attacks"), std::to_string(index + 1));
    }
    ASSERT_TRUE(database.Add(ExpectedAttack(0, 3)));
    // The backup of three comes back in place of the four while the database object lives on.
    fs::copy_file(backup, file, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(database.Add(ExpectedAttack(0, 4))) << database.problem();
    EXPECT_EQ(WithoutIds(*database.All()),
              (std::vector<AttackRecord>{ExpectedAttack(0, 4), ExpectedAttack(0, 2),
                                         ExpectedAttack(0, 1), ExpectedAttack(0, 0)}));
    EXPECT_EQ(Query(file, "PRAGMA integrity_check"), "ok");
}

// The file deleted or replaced by another while the game runs: the next attack goes to what the
// path names then, and a deleted history starts again.
TEST_F(DatabaseTest, AnAttackGoesToTheFileThePathNamesNow) {
    RecordsDatabase database = RecordsDatabase::Open(file);
    ASSERT_TRUE(database.Add(ExpectedAttack(0, 0)));
    const int filesSeen = database.filesSeen();
    fs::remove(file);
    ASSERT_TRUE(database.Add(ExpectedAttack(0, 1))) << database.problem();
    ASSERT_TRUE(database.Add(ExpectedAttack(0, 2))) << database.problem();
    EXPECT_EQ(Query(file, "SELECT count(*) FROM attacks"), "2");
    EXPECT_GT(database.filesSeen(), filesSeen);

    const fs::path other = directory.path() / "other.sqlite";
    {
        RecordsDatabase elsewhere = RecordsDatabase::Open(other);
        ASSERT_TRUE(elsewhere.Add(ExpectedAttack(1, 0)));
    }
    fs::rename(other, file);
    ASSERT_TRUE(database.Add(ExpectedAttack(1, 1))) << database.problem();
    EXPECT_EQ(WithoutIds(*database.All()),
              (std::vector<AttackRecord>{ExpectedAttack(1, 1), ExpectedAttack(1, 0)}));
}

// Another program's SQLite file, or one of ours that a player put at the path: not one byte of
// another program's changes, its header and journal mode included; a file of this game from
// before it was marked is taken and marked.
struct ForeignCase {
    const char* name;
    const char* sql;  // run on a new file
    bool ours;
};

void PrintTo(const ForeignCase& c, std::ostream* os) {
    *os << c.name;
}

const ForeignCase kForeignCases[] = {
    {"no table and version 0", "CREATE TABLE notes (text);", false},
    {"an attacks table of other columns", "CREATE TABLE attacks (id, name);", false},
    {"our table beside another", nullptr, false},
    {"another program's id", "PRAGMA application_id = 42;", false},
    {"ours before the mark", nullptr, true},
};

class ForeignFileTest : public DatabaseTest, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignFileTest, IsTakenOnlyWhenOurs) {
    const ForeignCase& c = GetParam();
    if (c.sql != nullptr) {
        ASSERT_EQ(Create(file, c.sql), "");
    } else {
        // As the first version wrote it, before files were marked.
        ASSERT_EQ(Create(file, (std::string(kCreateAttacksSql) +
                                "; PRAGMA user_version = 1; PRAGMA journal_mode = WAL;"
                                " INSERT INTO attacks (started_utc, outcome, total_tenths)"
                                " VALUES ('2026-12-20T00:00:00Z', 'won', 0);")
                                   .c_str()),
                  "");
        if (!c.ours) {
            ASSERT_EQ(Create(file, "CREATE TABLE later (x)"), "");
        }
        ASSERT_EQ(Query(file, "PRAGMA journal_mode = DELETE"), "delete");
    }
    const std::string before = ReadBytes(file);
    RecordsDatabase database = RecordsDatabase::Open(file);
    const bool added = database.Add(ExpectedAttack(0, 1));
    if (c.ours) {
        EXPECT_EQ(database.state(), RecordsState::Ready) << database.problem();
        EXPECT_TRUE(added);
        EXPECT_EQ(database.All()->size(), 2u);
        EXPECT_EQ(Query(file, "PRAGMA application_id"), std::to_string(0x436f7276));
        return;
    }
    EXPECT_EQ(database.state(), RecordsState::Unavailable);
    EXPECT_NE(database.problem().find("記録のデータベースではありません"), std::string::npos)
        << database.problem();
    EXPECT_FALSE(added);
    EXPECT_FALSE(database.All());
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
}

INSTANTIATE_TEST_SUITE_P(Foreign, ForeignFileTest, ::testing::ValuesIn(kForeignCases),
                         [](const ::testing::TestParamInfo<ForeignCase>& test) {
                             return settings_test::TestName(test.param.name);
                         });

// A newer game killed while it wrote left its log: neither the file nor the log changes.
TEST_F(DatabaseTest, ANewerSchemasLogIsNeverWritten) {
    {
        RecordsDatabase database = RecordsDatabase::Open(file);
        ASSERT_TRUE(database.Add(ExpectedAttack(0, 0)));
    }
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &handle), SQLITE_OK);
    // As a process killed before it closed: its log stays, with its writes in it.
    ASSERT_EQ(sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(handle,
                           "PRAGMA user_version = 3; CREATE TABLE later (x);"
                           "INSERT INTO attacks (started_utc, outcome, total_tenths)"
                           " VALUES ('2027-01-01T00:00:00Z', 'won', 5);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(handle);
    sqlite3_close(handle);
    const fs::path log = file.string() + "-wal";
    ASSERT_GT(fs::file_size(log), 0u);
    const std::string fileBefore = ReadBytes(file);
    const std::string logBefore = ReadBytes(log);

    testing::internal::CaptureStderr();
    RecordsDatabase database = RecordsDatabase::Open(file);
    EXPECT_FALSE(database.Add(ExpectedAttack(0, 1)));
    EXPECT_FALSE(database.Clear());
    const std::optional<std::vector<AttackRecord>> all = database.All();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(database.state(), RecordsState::ReadOnlyNewerSchema);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 2u);
    EXPECT_EQ(ReadBytes(file), fileBefore);
    EXPECT_EQ(ReadBytes(log), logBefore);
}

// Cut inside its last pages, a file still opens in SQLite and shows the rows that are left: the
// header's page count tells that it is damaged, and it is never written.
TEST_F(DatabaseTest, AFileShorterThanItsHeaderSaysIsDamagedAndNeverWritten) {
    for (const std::uintmax_t cut : {std::uintmax_t{1}, std::uintmax_t{2000}}) {
        SCOPED_TRACE("cut by " + std::to_string(cut));
        fs::remove(file);
        {
            RecordsDatabase database = RecordsDatabase::Open(file);
            for (int index = 0; index < 400; ++index) {
                ASSERT_TRUE(database.Add(ExpectedAttack(0, index)));
            }
        }
        fs::resize_file(file, fs::file_size(file) - cut);
        const std::string before = ReadBytes(file);
        RecordsDatabase database = RecordsDatabase::Open(file);
        EXPECT_EQ(database.state(), RecordsState::Unavailable);
        EXPECT_NE(database.problem().find("ファイルが壊れています"), std::string::npos)
            << database.problem();
        EXPECT_FALSE(database.All());
        EXPECT_FALSE(database.Add(ExpectedAttack(1, 0)));
        EXPECT_EQ(ReadBytes(file), before);
    }
}

// A link at the path is followed only to a regular file; to a device it is refused before SQLite
// opens it, and no journal is made beside the device.
TEST_F(DatabaseTest, ALinkToSomethingThatIsNoRegularFileIsRefused) {
    const fs::path real = directory.path() / "elsewhere.sqlite";
    ASSERT_EQ(RecordsDatabase::Open(real).state(), RecordsState::Ready);
    fs::create_symlink(real, file);
    {
        RecordsDatabase database = RecordsDatabase::Open(file);
        ASSERT_TRUE(database.Add(ExpectedAttack(0, 0))) << database.problem();
        EXPECT_TRUE(fs::is_symlink(file));
        EXPECT_EQ(Query(real, "SELECT count(*) FROM attacks"), "1");
    }
    fs::remove(file);
    if (geteuid() != 0) {
        GTEST_SKIP() << "a link to /dev/zero makes a journal beside it only for root";
    }
    ASSERT_FALSE(fs::exists("/dev/zero-journal")) << "left by something else";
    fs::create_symlink("/dev/zero", file);
    RecordsDatabase database = RecordsDatabase::Open(file);
    const bool added = database.Add(ExpectedAttack(0, 1));
    const bool journalMade = fs::exists("/dev/zero-journal") || fs::exists("/dev/zero-wal");
    fs::remove("/dev/zero-journal");
    fs::remove("/dev/zero-wal");
    EXPECT_FALSE(journalMade);
    EXPECT_FALSE(added);
    EXPECT_EQ(database.state(), RecordsState::Unavailable);
    EXPECT_NE(database.problem().find(file.string()), std::string::npos) << database.problem();
}

// A file that is no usable database: SQLite is asked to open, read and write it, and each time
// refuses; the file (or folder) is exactly as before and the problem names it.
struct DamageCase {
    const char* name;
    // Puts the damaged thing at `file`, given a whole database of 400 attacks there.
    void (*damage)(const fs::path& file);
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

// The same seed and size give the same noise on each run, so the damage can be repeated.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(byte(random));
    }
    return bytes;
}

void TruncateTo(const fs::path& file, std::uintmax_t size) {
    fs::resize_file(file, size);
}

// The damage ranges from a file that is no database at all to one whose start is intact. SQLite's
// header is 100 bytes long, so a cut at 60 falls inside it. The default page size is 4096, so a
// cut there keeps the header but loses the pages after the first.
const DamageCase kDamageCases[] = {
    {"random bytes", [](const fs::path& file) { WriteBytes(file, RandomBytes(8192, 7)); }},
    {"random bytes after a database header",
     [](const fs::path& file) {
         // The header text is 15 characters and a zero byte. The zero is appended on its own
         // because building a string from a literal stops at the first one.
         WriteBytes(file, std::string("SQLite format 3") + '\0' + RandomBytes(8192, 11));
     }},
    {"cut inside the header", [](const fs::path& file) { TruncateTo(file, 60); }},
    {"cut to its first page", [](const fs::path& file) { TruncateTo(file, 4096); }},
    {"cut in half", [](const fs::path& file) { TruncateTo(file, fs::file_size(file) / 2); }},
    {"pages overwritten",
     [](const fs::path& file) {
         std::string bytes = ReadBytes(file);
         // The first 4096 bytes are kept, so the file still starts like a whole database. The
         // subtraction is unsigned and needs a file larger than one page, which the 400 stored
         // attacks provide.
         const std::string noise = RandomBytes(bytes.size() - 4096, 13);
         bytes.replace(4096, noise.size(), noise);
         WriteBytes(file, bytes);
     }},
    {"a folder in its place",
     [](const fs::path& file) {
         fs::remove(file);
         fs::create_directory(file);
     }},
};

// DatabaseTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class DamagedFileTest : public DatabaseTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFileTest, IsRefusedUnchangedWithItsNameAndNeverACrash) {
    {
        RecordsDatabase database = RecordsDatabase::Open(file);
        for (int index = 0; index < 400; ++index) {
            ASSERT_TRUE(database.Add(ExpectedAttack(0, index)));
        }
    }
    // Closing the last connection has written everything back into the file itself.
    ASSERT_FALSE(fs::exists(file.string() + "-wal"));
    // By now the main file holds everything. A log left beside it could bring back pages, and the
    // damage would no longer be what the case describes.
    GetParam().damage(file);
    const bool folder = fs::is_directory(file);
    // A folder has no bytes to read, so that case is judged below by still being an empty folder.
    const std::string before = folder ? "" : ReadBytes(file);

    // All three operations are tried whatever the opening said, and the state is looked at only
    // afterwards: damage behind an intact first page may show itself only when the pages are read.
    RecordsDatabase database = RecordsDatabase::Open(file);
    const std::optional<std::vector<AttackRecord>> all = database.All();
    const bool added = database.Add(ExpectedAttack(1, 0));
    const bool cleared = database.Clear();

    // The message is evaluated only when the expectation fails, that is when `all` holds a list,
    // so the dereference is valid.
    EXPECT_FALSE(all) << all->size() << " attacks read";
    EXPECT_FALSE(added);
    EXPECT_FALSE(cleared);
    EXPECT_EQ(database.state(), RecordsState::Unavailable);
    EXPECT_NE(database.problem().find(file.string()), std::string::npos) << database.problem();
    if (folder) {
        EXPECT_TRUE(fs::is_directory(file));
        // An empty folder also shows that no database or log file was created inside it.
        EXPECT_TRUE(fs::is_empty(file));
    } else {
        EXPECT_EQ(ReadBytes(file), before);
    }
}

// Every entry of the table runs as a test of its own, so a damage case is added by extending
// kDamageCases alone.
INSTANTIATE_TEST_SUITE_P(Damage, DamagedFileTest, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& test) {
                             return settings_test::TestName(test.param.name);
                         });

}  // namespace
}  // namespace corvil::records
