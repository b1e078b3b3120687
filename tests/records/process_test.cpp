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

#include "records/attack_store.h"
#include "records/records_database.h"
#include "records/schema_migrations.h"
#include "tests/records/records_test_support.h"
#include "tests/settings/test_support.h"

namespace corvil::records {
namespace {

using records_test::ExpectedAttack;
using settings_test::CloseInput;
using settings_test::Entries;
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
    for (auto attack = attacks.rbegin(); attack != attacks.rend(); ++attack) {
        if (attack->totalTenths / 1000000 == writer) {
            found.push_back(*attack);
            found.back().id = 0;
        }
    }
    return found;
}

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
    if (sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &statement, nullptr);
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
    while (committed < count) {
        const ssize_t got = read(helper.output, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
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
    std::vector<int> storedOf;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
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
        kill(writer.pid, SIGKILL);
        const settings_test::HelperResult result = Finish(writer);
        ASSERT_EQ(result.exit_code, 128 + SIGKILL);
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
        ASSERT_GE(stored.size(), static_cast<std::size_t>(committed));
        ASSERT_LE(stored.size(), static_cast<std::size_t>(committed) + 1);
        EXPECT_EQ(stored, ExpectedOf(round, static_cast<int>(stored.size())));
        storedOf.push_back(static_cast<int>(stored.size()));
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
        const TemporaryDirectory directory;
        const fs::path file = directory.path() / "corvil.records.sqlite";
        std::vector<HelperProcess> writers;
        for (int writer = 1; writer <= kWriters; ++writer) {
            writers.push_back(StartHelper(
                {"add", file.string(), std::to_string(writer), std::to_string(kAttacksEach)}));
        }
        // Both wait for their input to close, and so open the new file at the same moment.
        for (HelperProcess& writer : writers) {
            CloseInput(writer);
        }
        for (HelperProcess& writer : writers) {
            const settings_test::HelperResult result = Finish(writer);
            EXPECT_EQ(result.exit_code, 0)
                << result.output.substr(result.output.rfind('\n', result.output.size() - 2) + 1);
        }
        const RecordsDatabase database = RecordsDatabase::Open(file);
        const std::optional<std::vector<AttackRecord>> all = database.All();
        ASSERT_TRUE(all) << database.problem();
        EXPECT_EQ(all->size(), static_cast<std::size_t>(kWriters * kAttacksEach));
        for (int writer = 1; writer <= kWriters; ++writer) {
            EXPECT_EQ(OfWriter(*all, writer), ExpectedOf(writer, kAttacksEach));
        }
    }
}

// A history that spans many pages, written in one process, as a player's would be after a while.
void StoreAttacks(const fs::path& file, int count) {
    RecordsDatabase database = RecordsDatabase::Open(file);
    for (int index = 0; index < count; ++index) {
        ASSERT_TRUE(database.Add(ExpectedAttack(0, index))) << database.problem();
    }
}

// The number after `word` in the helper's report, -1 when it is not there.
long NumberAfter(const std::string& said, const std::string& word) {
    const std::size_t at = said.find(word + " ");
    return at == std::string::npos ? -1 : std::stol(said.substr(at + word.size() + 1));
}

// One writer storing attack after attack, each ending with the log written back into the file,
// while three readers open and read the whole history again and again: a reader may meet the
// file at any point of a write, and never takes it for a damaged one.
TEST(ReadersDuringWrites, NeverTakeAHealthyFileForADamagedOne) {
    constexpr int kReaders = 3;
    constexpr int kSeconds = 6;
    const TemporaryDirectory directory;
    const fs::path file = directory.path() / "corvil.records.sqlite";
    StoreAttacks(file, 200);
    HelperProcess writer = StartHelper({"add", file.string(), "1", "1000000"});
    std::vector<HelperProcess> readers;
    for (int reader = 0; reader < kReaders; ++reader) {
        readers.push_back(
            StartHelper({"read-repeatedly", file.string(), std::to_string(kSeconds)}));
    }
    CloseInput(writer);
    // The writer reports each attack it stores; read away, so that it never waits for the pipe.
    std::string written;
    std::thread drain([&writer, &written] {
        char buffer[4096];
        for (ssize_t got; (got = read(writer.output, buffer, sizeof buffer)) > 0;) {
            written.append(buffer, static_cast<std::size_t>(got));
        }
    });
    for (HelperProcess& reader : readers) {
        CloseInput(reader);
    }
    std::vector<std::string> reports;
    for (HelperProcess& reader : readers) {
        reports.push_back(Finish(reader).output);
    }
    kill(writer.pid, SIGKILL);
    drain.join();
    const settings_test::HelperResult ended = Finish(writer);
    EXPECT_EQ(ended.exit_code, 128 + SIGKILL) << "the writer stopped by itself: " << written;
    EXPECT_GT(std::count(written.begin(), written.end(), '\n'), 100) << "too few writes to race";
    for (const std::string& report : reports) {
        EXPECT_GT(NumberAfter(report, "readings"), 100) << report;
        EXPECT_EQ(NumberAfter(report, "damaged"), 0) << report;
    }
    EXPECT_EQ(IntegrityOf(file), "ok");
}

// Where the history stands before the store that is killed.
struct KillCase {
    const char* name;
    int storedBefore;
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

class KilledAtEveryWrite : public ::testing::TestWithParam<KillCase> {};

// The game killed before each write of an attack's store, one kill point after another: the next
// start uses the file, with every attack stored before and the one being stored whole or absent.
TEST_P(KilledAtEveryWrite, TheNextStartUsesTheFile) {
    const int before = GetParam().storedBefore;
    const TemporaryDirectory directory;
    const fs::path pristine = directory.path() / "pristine.sqlite";
    if (before > 0) {
        StoreAttacks(pristine, before);
    }
    const fs::path folder = directory.path() / "history";
    const fs::path file = folder / "corvil.records.sqlite";
    const auto restore = [&] {
        fs::remove_all(folder);
        fs::create_directory(folder);
        if (before > 0) {
            fs::copy_file(pristine, file);
        }
    };
    restore();
    const settings_test::HelperResult whole =
        settings_test::RunHelper({"store-killed", file.string(), std::to_string(before), "0"});
    ASSERT_EQ(whole.exit_code, 0) << whole.output;
    const long writes = NumberAfter(whole.output, "after");
    ASSERT_GT(writes, 3) << whole.output;

    std::string unusable;
    for (long kill = 1; kill <= writes; ++kill) {
        restore();
        const settings_test::HelperResult killed = settings_test::RunHelper(
            {"store-killed", file.string(), std::to_string(before), std::to_string(kill)});
        ASSERT_EQ(killed.exit_code, 128 + SIGKILL) << "kill " << kill << ": " << killed.output;
        RecordsDatabase next = RecordsDatabase::Open(file);
        const std::optional<std::vector<AttackRecord>> all = next.All();
        const bool stored = next.Add(ExpectedAttack(1, 0));
        if (!all || !stored) {
            unusable += "kill " + std::to_string(kill) + " of " + std::to_string(writes) + ": " +
                        next.problem() + "\n";
            continue;
        }
        // The killed store's attack is whole or missing; the next start's is there.
        const std::vector<AttackRecord> mine = OfWriter(*all, 0);
        EXPECT_TRUE(mine == ExpectedOf(0, before) || mine == ExpectedOf(0, before + 1))
            << "kill " << kill << " left " << mine.size() << " attacks";
        EXPECT_EQ(IntegrityOf(file), "ok") << "kill " << kill;
    }
    EXPECT_EQ(unusable, "") << "the next start could not use the file";
}

const KillCase kKillCases[] = {
    {"the first attack into a new file", 0},
    {"an attack into a history of 600", 600},
};

INSTANTIATE_TEST_SUITE_P(Stores, KilledAtEveryWrite, ::testing::ValuesIn(kKillCases),
                         [](const ::testing::TestParamInfo<KillCase>& test) {
                             return settings_test::TestName(test.param.name);
                         });

// A copy of the game run by a player without the right to write: the probe helper opens the
// file, tries to store and to read, and says what came of each.
class PermissionTest : public ::testing::Test {
  protected:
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
        RecordsDatabase database = RecordsDatabase::Open(file);
        ASSERT_TRUE(database.Add(ExpectedAttack(0, 0)));
        ASSERT_TRUE(database.Add(ExpectedAttack(0, 1)));
    }
    runner_->GiveAway(directory.path());
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = ReadBytes(file);
    const std::string said = Probe(file);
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

// A history its owner made read-only, read by the owner: nothing is made beside it, and once the
// owner makes it writable again, attacks are stored.
TEST_F(PermissionTest, AReadOnlyHistoryLeavesNothingBesideItAndIsWrittenOnceWritable) {
    const fs::path folder = directory.path() / "history";
    fs::create_directory(folder);
    const fs::path file = folder / "corvil.records.sqlite";
    StoreAttacks(file, 2);
    runner_->GiveAway(folder);
    runner_->GiveAway(file);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = ReadBytes(file);
    const std::string read = Probe(file);
    EXPECT_NE(read.find("read 2\n"), std::string::npos) << read;
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"corvil.records.sqlite"});

    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    const std::string written = Probe(file);
    EXPECT_NE(written.find("add stored\n"), std::string::npos) << written;
    EXPECT_NE(written.find("read 3\n"), std::string::npos) << written;
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"corvil.records.sqlite"});
}

// A folder all players share, with the sticky bit: another player reads the owner's history, and
// leaves nothing that would keep the owner from storing the next attack.
TEST_F(PermissionTest, AnotherUsersReadInASharedFolderLeavesNothingThatBlocksTheOwner) {
    const fs::path setpriv = "/usr/bin/setpriv";
    if (geteuid() != 0 || access(setpriv.c_str(), X_OK) != 0) {
        GTEST_SKIP() << "skipped: a second user besides the owner needs root and setpriv";
    }
    const fs::path shared = directory.path() / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const fs::path file = shared / "corvil.records.sqlite";
    // The owner is the runner's user; the reader another, whom no file names.
    const std::string first = Probe(file);
    ASSERT_NE(first.find("add stored\n"), std::string::npos) << first;
    const std::string before = ReadBytes(file);
    const fs::path helper = directory.path() / "unprivileged_helper";
    constexpr uid_t kReader = 65533;
    const settings_test::HelperResult read = settings_test::RunHelper(
        {"--reuid=" + std::to_string(kReader), "--regid=" + std::to_string(kReader),
         "--clear-groups", helper.string(), "probe", file.string()},
        {}, setpriv);
    EXPECT_NE(read.output.find("add refused\n"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("read 1\n"), std::string::npos) << read.output;
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(Entries(shared), std::vector<std::string>{"corvil.records.sqlite"});

    const std::string owner = Probe(file);
    EXPECT_NE(owner.find("add stored\n"), std::string::npos) << owner;
    EXPECT_NE(owner.find("read 2\n"), std::string::npos) << owner;
}

// A history the player cannot write, read while its owner's copy has stored an attack that is
// still only in the log beside it: the reading says that another copy uses the file, changes and
// makes nothing, and once the owner's copy has written the log back, the next reading has it all.
TEST_F(PermissionTest, AHistoryItsOwnerIsWritingIsReadOnceTheWriteIsDone) {
    const fs::path folder = directory.path() / "history";
    fs::create_directory(folder);
    const fs::path file = folder / "corvil.records.sqlite";
    StoreAttacks(file, 3);
    sqlite3* owner = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &owner), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(owner,
                           "PRAGMA wal_autocheckpoint = 0;"
                           "INSERT INTO attacks (started_utc, outcome, total_tenths)"
                           " VALUES ('2026-12-21T00:00:00Z', 'won', 77)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);
    const auto closeToThePlayer = [&](bool closed) {
        const fs::perms write =
            fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        const fs::perm_options how = closed ? fs::perm_options::remove : fs::perm_options::add;
        fs::permissions(file, closed ? write : fs::perms::owner_write, how);
        fs::permissions(folder, closed ? write : fs::perms::owner_write, how);
    };
    closeToThePlayer(true);
    const std::string before = ReadBytes(file);
    const std::vector<std::string> entries = Entries(folder);
    const std::string during = Probe(file);
    EXPECT_NE(during.find("read failed\n"), std::string::npos) << during;
    EXPECT_NE(during.find("problem ほかのコピーが使用中です: " + file.string()), std::string::npos)
        << during;
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(Entries(folder), entries);

    closeToThePlayer(false);
    ASSERT_EQ(sqlite3_close(owner), SQLITE_OK);
    closeToThePlayer(true);
    const std::string after = Probe(file);
    closeToThePlayer(false);
    EXPECT_NE(after.find("read 4\n"), std::string::npos) << after;
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"corvil.records.sqlite"});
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
    EXPECT_TRUE(fs::is_empty(closed));
}

}  // namespace
}  // namespace corvil::records
