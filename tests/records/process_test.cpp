// The records database across processes: a writer killed at any moment leaves every committed
// attack and no half one, two copies storing at once lose nothing, and permissions that keep a
// copy out give it a refusal, not a crash.
#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "records/records_database.h"
#include "records/schema_migrations.h"
#include "tests/records/records_test_support.h"
#include "tests/settings/test_support.h"

namespace corvil::records {
namespace {

using records_test::ExpectedAttack;
using settings_test::CloseInput;
using settings_test::Finish;
using settings_test::HelperProcess;
using settings_test::ReadBytes;
using settings_test::StartHelper;
using settings_test::TemporaryDirectory;
using settings_test::UnprivilegedRunner;
using settings_test::WriteBytes;
namespace fs = std::filesystem;

// The attacks of `writer` that `attacks` holds, in the order stored.
std::vector<AttackRecord> OfWriter(const std::vector<AttackRecord>& attacks, int writer) {
    std::vector<AttackRecord> found;
    // All gives the newest first, so walking backwards yields the order in which they were stored.
    for (auto attack = attacks.rbegin(); attack != attacks.rend(); ++attack) {
        // The writer's number is carried in the millions of the total: totals from 2000000 to
        // 2999999 belong to writer 2. It holds only while a writer stores fewer than a million
        // attacks.
        if (attack->totalTenths / 1000000 == writer) {
            found.push_back(*attack);
            // The id depends on how the writers' attacks interleave, so it is cleared before
            // comparing with ExpectedAttack.
            found.back().id = 0;
        }
    }
    return found;
}

// The first `count` attacks a writer stores, in order. Comparing with them shows a gap, a repeat
// or a changed field at once.
std::vector<AttackRecord> ExpectedOf(int writer, int count) {
    std::vector<AttackRecord> attacks;
    for (int index = 0; index < count; ++index) {
        attacks.push_back(ExpectedAttack(writer, index));
    }
    return attacks;
}

std::string IntegrityOf(const fs::path& file) {
    sqlite3* handle = nullptr;
    std::string result = "cannot open";
    // Read only, so the check cannot alter the database it judges or create a missing one.
    if (sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &statement, nullptr);
        // If the prepare failed, the statement is null, the step does not give a row, and the
        // connection's message becomes the result. The text is copied before the statement and the
        // handle are released.
        result = sqlite3_step(statement) == SQLITE_ROW
                     ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                     : sqlite3_errmsg(handle);
        sqlite3_finalize(statement);
    }
    sqlite3_close(handle);
    return result;
}

// Reads from the helper until it has reported `count` committed attacks; what came after them
// stays in `pending`.
int ReadCommitted(HelperProcess& helper, int count, std::string& pending) {
    int committed = 0;
    char buffer[256];
    // A count of zero returns at once without reading, so the kill can also fall while the writer
    // is still starting.
    while (committed < count) {
        const ssize_t got = read(helper.output, buffer, sizeof buffer);
        // Zero is the end of the output and a negative value an error. Both end the loop with a
        // short count, which the caller compares with what it asked for.
        if (got <= 0) {
            break;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        // One read may bring several lines or part of one. Complete lines are taken off singly
        // until the count is reached: with two wanted, "a\nb\nc\nd" returns 2 and leaves "c\nd" in
        // `pending`.
        for (std::size_t end;
             committed < count && (end = pending.find('\n')) != std::string::npos;) {
            pending.erase(0, end + 1);
            ++committed;
        }
    }
    return committed;
}

TEST(KilledWriter, EveryCommittedAttackSurvivesAndNoneIsTorn) {
    constexpr int kRounds = 16;
    std::mt19937 random(20261220);
    const TemporaryDirectory directory;
    const fs::path file = directory.path() / "corvil.records.sqlite";
    // How many attacks each finished round left in the file. The later rounds use it to check that
    // the earlier writers' attacks are still there.
    std::vector<int> storedOf;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The round serves as the writer's number, and a million attacks are far more than it can
        // store before the kill, so it does not end by itself.
        HelperProcess writer =
            StartHelper({"add", file.string(), std::to_string(round), "1000000"});
        CloseInput(writer);
        std::string pending;
        const int wanted = std::uniform_int_distribution<int>(0, 60)(random);
        int committed = ReadCommitted(writer, wanted, pending);
        ASSERT_EQ(committed, wanted) << "the writer stopped early: " << pending;
        // The kill falls at a point of the next writes chosen by the seed.
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        // SIGKILL cannot be caught, so the writer gets no chance to close its database or tidy up;
        // the next opening has to cope with whatever is on disk.
        kill(writer.pid, SIGKILL);
        const settings_test::HelperResult result = Finish(writer);
        // 128 plus the signal's number, here 137, says that the kill ended the writer and not an
        // error of its own.
        ASSERT_EQ(result.exit_code, 128 + SIGKILL);
        // Reports that arrived before the kill but were not yet counted. The kept part comes
        // first, so a line split between two reads is whole again.
        std::istringstream later(pending + result.output);
        for (std::string line; std::getline(later, line);) {
            ++committed;
        }

        const RecordsDatabase database = RecordsDatabase::Open(file);
        ASSERT_EQ(database.state(), RecordsState::Ready) << database.problem();
        const std::optional<std::vector<AttackRecord>> all = database.All();
        ASSERT_TRUE(all);
        // The attack being stored at the kill may have been committed without being reported.
        const std::vector<AttackRecord> stored = OfWriter(*all, round);
        // The lower bound means that no reported attack is lost, the upper that at most one was
        // committed without its report: after 10 reports, 10 or 11 attacks are stored.
        ASSERT_GE(stored.size(), static_cast<std::size_t>(committed));
        ASSERT_LE(stored.size(), static_cast<std::size_t>(committed) + 1);
        // Equality with the first attacks of this writer rules out half-written records as well as
        // gaps in the middle.
        EXPECT_EQ(stored, ExpectedOf(round, static_cast<int>(stored.size())));
        storedOf.push_back(static_cast<int>(stored.size()));
        // All rounds share one file, so each kill also puts the attacks of the earlier writers at
        // risk.
        for (int earlier = 0; earlier < round; ++earlier) {
            EXPECT_EQ(OfWriter(*all, earlier), ExpectedOf(earlier, storedOf[earlier]));
        }
        EXPECT_EQ(IntegrityOf(file), "ok");
    }
}

TEST(TwoCopies, StoringAtOnceIntoANewFileLosesNothing) {
    constexpr int kRounds = 3;
    constexpr int kWriters = 2;
    constexpr int kAttacksEach = 300;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A new directory for each round, because the race of interest is two copies creating the
        // same file, which happens only once per file.
        const TemporaryDirectory directory;
        const fs::path file = directory.path() / "corvil.records.sqlite";
        std::vector<HelperProcess> writers;
        for (int writer = 1; writer <= kWriters; ++writer) {
            writers.push_back(StartHelper(
                {"add", file.string(), std::to_string(writer), std::to_string(kAttacksEach)}));
        }
        // Both wait for their input to close, and so open the new file at the same moment.
        for (HelperProcess& writer : writers) {
            // Closing belongs in a loop of its own. Done right after each start, it would let the
            // first writer create the file before the second was even running.
            CloseInput(writer);
        }
        for (HelperProcess& writer : writers) {
            const settings_test::HelperResult result = Finish(writer);
            // The message is the last line of the output. The search starts before the final
            // newline: in "a\nbc\n" it finds the one at index 1 and shows "bc". If there is no
            // earlier newline, npos + 1 is 0 and the whole output is shown.
            EXPECT_EQ(result.exit_code, 0)
                << result.output.substr(result.output.rfind('\n', result.output.size() - 2) + 1);
        }
        const RecordsDatabase database = RecordsDatabase::Open(file);
        const std::optional<std::vector<AttackRecord>> all = database.All();
        ASSERT_TRUE(all) << database.problem();
        EXPECT_EQ(all->size(), static_cast<std::size_t>(kWriters * kAttacksEach));
        for (int writer = 1; writer <= kWriters; ++writer) {
            // The two writers may interleave in any way, but each one's own 300 attacks must be
            // complete and in order.
            EXPECT_EQ(OfWriter(*all, writer), ExpectedOf(writer, kAttacksEach));
        }
    }
}

// A copy of the game run by a player without the right to write: the probe helper opens the
// file, tries to store and to read, and says what came of each.
class PermissionTest : public ::testing::Test {
  protected:
    // Skipping in SetUp also keeps the test body from running, so Probe and the tests can use
    // `runner_` without checking it.
    void SetUp() override {
        std::string reason;
        runner_ = UnprivilegedRunner::Make(directory.path(), reason);
        if (!runner_) {
            GTEST_SKIP() << reason;
        }
    }

    std::string Probe(const fs::path& file) const {
        return runner_->Run({"probe", file.string()}).output;
    }

    const TemporaryDirectory directory;
    std::optional<UnprivilegedRunner> runner_;
};

TEST_F(PermissionTest, AReadOnlyFileIsReadAndRefusesTheAttack) {
    const fs::path file = directory.path() / "corvil.records.sqlite";
    {
        // Stored and closed while writing is still allowed, so the probe finds a finished database
        // and not an open one.
        RecordsDatabase database = RecordsDatabase::Open(file);
        ASSERT_TRUE(database.Add(ExpectedAttack(0, 0)));
        ASSERT_TRUE(database.Add(ExpectedAttack(0, 1)));
    }
    runner_->GiveAway(directory.path());
    // Nobody may write, not even the owner. Such bits do not hold back root, which is why the
    // probe goes through `runner_` and not through a plain helper.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = ReadBytes(file);
    const std::string said = Probe(file);
    // Unavailable here means that nothing can be stored; the two attacks are still read, unlike
    // with a damaged file.
    EXPECT_NE(said.find("opened unavailable\n"), std::string::npos) << said;
    EXPECT_NE(said.find("add refused\n"), std::string::npos) << said;
    EXPECT_NE(said.find("read 2\n"), std::string::npos) << said;
    EXPECT_NE(said.find("problem ファイルに書き込めません: " + file.string()), std::string::npos)
        << said;
    EXPECT_EQ(ReadBytes(file), before);
}

// A history in a folder the player may read but not write: every attack is shown, nothing is
// made beside the file, and the problem says why no attack is stored.
TEST_F(PermissionTest, AHistoryInAFolderClosedToThePlayerIsReadWhole) {
    const fs::path closed = directory.path() / "closed";
    fs::create_directory(closed);
    const fs::path file = closed / "corvil.records.sqlite";
    {
        RecordsDatabase database = RecordsDatabase::Open(file);
        for (int index = 0; index < 50; ++index) {
            ASSERT_TRUE(database.Add(ExpectedAttack(0, index)));
        }
    }
    runner_->GiveAway(directory.path());
    fs::permissions(closed,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const std::string before = ReadBytes(file);
    const std::string said = Probe(file);
    fs::permissions(closed, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_NE(said.find("add refused\n"), std::string::npos) << said;
    EXPECT_NE(said.find("read 50\n"), std::string::npos) << said;
    EXPECT_NE(said.find("problem ファイルに書き込めません: " + file.string()), std::string::npos)
        << said;
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(closed), fs::directory_iterator()), 1);
}

// A history of the first schema where it cannot be brought up to date is read all the same, its
// attacks ordinary ones.
TEST_F(PermissionTest, AFirstSchemaHistoryInAClosedFolderIsReadWhole) {
    const fs::path closed = directory.path() / "closed";
    fs::create_directory(closed);
    const fs::path file = closed / "corvil.records.sqlite";
    std::string sql = std::string(records::kCreateAttacksSql) +
                      "; PRAGMA user_version = 1; PRAGMA application_id = 1131377270;";
    for (int index = 0; index < 20; ++index) {
        sql +=
            "INSERT INTO attacks (started_utc, outcome, total_tenths, split1_tenths) VALUES"
            " ('2026-12-20T00:00:00Z', 'time up', 10000, " +
            std::to_string(index) + ");";
    }
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &handle), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(handle);
    sqlite3_close(handle);
    runner_->GiveAway(directory.path());
    fs::permissions(closed,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const std::string before = ReadBytes(file);
    const std::string said = Probe(file);
    fs::permissions(closed, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_NE(said.find("add refused\n"), std::string::npos) << said;
    EXPECT_NE(said.find("read 20\n"), std::string::npos) << said;
    EXPECT_NE(said.find("ordinary 20\n"), std::string::npos) << said;
    EXPECT_NE(said.find("daily 0\n"), std::string::npos) << said;
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(closed), fs::directory_iterator()), 1);
}

TEST_F(PermissionTest, AFolderClosedToThePlayerRefusesTheAttack) {
    const fs::path closed = directory.path() / "closed";
    fs::create_directory(closed);
    // The folder can be listed and entered but nothing can be created in it. The database does not
    // exist yet, so reading must fail here too.
    fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    const fs::path file = closed / "corvil.records.sqlite";
    const std::string said = Probe(file);
    fs::permissions(closed, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_NE(said.find("opened unavailable\n"), std::string::npos) << said;
    EXPECT_NE(said.find("add refused\n"), std::string::npos) << said;
    EXPECT_NE(said.find("read failed\n"), std::string::npos) << said;
    EXPECT_NE(said.find("problem ファイルを開けません: " + file.string()), std::string::npos)
        << said;
    // The failed attempt must not leave a database or a helper file behind.
    EXPECT_TRUE(fs::is_empty(closed));
}

}  // namespace
}  // namespace corvil::records
