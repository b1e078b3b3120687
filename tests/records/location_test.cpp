// Where the database lives: beside the settings file the game writes, in the same folder as the
// game's executable or in the player's data directory.
#include <stdlib.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "records/records_database.h"
#include "tests/settings/test_support.h"

namespace corvil::records {
namespace {

namespace fs = std::filesystem;

// Sets or removes an environment variable for the life of the object.
class ScopedVariable {
  public:
    // Only the pointer to the name is kept, so the name must outlive the object; the callers pass
    // string literals.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // The old value is copied because the text returned by getenv may change or vanish
            // with the next setenv.
            old_ = old;
        }
        // Null removes the variable, which is a different state from setting it to an empty text.
        // The 1 lets setenv replace an existing value.
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // A copy would restore the variable a second time, possibly after someone else had set it.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable() {
        // A variable that did not exist before is removed again, so later tests in the process see
        // the environment they would have seen without this one.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

struct LocationCase {
    const char* name;
    const char* settingsFile;
    const char* executable;
    const char* dataHome;  // XDG_DATA_HOME, or none
    const char* home;      // HOME, or none
    // An empty text means that no place for the database can be found.
    const char* expected;
};

void PrintTo(const LocationCase& c, std::ostream* os) {
    *os << c.name;
}

class GameRecordsFileTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(GameRecordsFileTest, FollowsTheSettingsFileThatTheGameWrites) {
    const LocationCase& c = GetParam();
    // The objects need names: an unnamed one would be destroyed at the end of its own line and
    // restore the variable before GameRecordsFile reads it.
    const ScopedVariable dataHome("XDG_DATA_HOME", c.dataHome);
    const ScopedVariable home("HOME", c.home);
    EXPECT_EQ(GameRecordsFile(c.settingsFile, c.executable), fs::path(c.expected));
}

// A settings file in the executable's folder puts the database beside it, even with XDG_DATA_HOME
// set, and names it after the settings file: corvil.bin with corvil.ini gives
// corvil.records.sqlite. Otherwise an absolute XDG_DATA_HOME is used, then .local/share under
// HOME, and with neither the result is empty.
INSTANTIATE_TEST_SUITE_P(
    Places, GameRecordsFileTest,
    ::testing::Values(
        LocationCase{"beside the executable", "/opt/games/corvil.ini", "/opt/games/corvil", "/data",
                     "/home/p", "/opt/games/corvil.records.sqlite"},
        LocationCase{"named after a renamed executable", "/opt/games/kv2.ini", "/opt/games/kv2",
                     nullptr, "/home/p", "/opt/games/kv2.records.sqlite"},
        LocationCase{"an executable with an extension", "/opt/c/corvil.ini", "/opt/c/corvil.bin",
                     nullptr, "/home/p", "/opt/c/corvil.records.sqlite"},
        LocationCase{"in the player's data directory", "/home/p/.config/corvil/corvil.ini",
                     "/usr/games/corvil", "/home/p/data", "/home/p",
                     "/home/p/data/corvil/corvil.records.sqlite"},
        LocationCase{"in the default data directory", "/home/p/.config/corvil/corvil.ini",
                     "/usr/games/corvil", nullptr, "/home/p",
                     "/home/p/.local/share/corvil/corvil.records.sqlite"},
        LocationCase{"a relative data directory is ignored", "/home/p/.config/corvil/corvil.ini",
                     "/usr/games/corvil", "data", "/home/p",
                     "/home/p/.local/share/corvil/corvil.records.sqlite"},
        LocationCase{"no directory named", "/cfg/corvil/corvil.ini", "/usr/games/corvil", nullptr,
                     nullptr, ""},
        LocationCase{"no settings file", "", "", "/data", "/home/p", ""}),
    [](const ::testing::TestParamInfo<LocationCase>& test) {
        return settings_test::TestName(test.param.name);
    });

TEST(RecordsFileFor, IsBesideTheSettingsFileAndNamedAfterIt) {
    EXPECT_EQ(RecordsFileFor("/a/b/corvil.ini"), fs::path("/a/b/corvil.records.sqlite"));
    EXPECT_EQ(RecordsFileFor("/corvil.ini"), fs::path("/corvil.records.sqlite"));
    // An empty path stays empty instead of becoming a bare ".records.sqlite" in the current
    // folder.
    EXPECT_EQ(RecordsFileFor(""), fs::path());
}

TEST(RecordsFileFor, NoPlaceGivesAnUnavailableDatabaseThatSaysSo) {
    // SQLite itself takes an empty name as a request for a temporary database that vanishes on
    // closing, so without a refusal by Open attacks would seem to be stored and then be lost.
    RecordsDatabase database = RecordsDatabase::Open("");
    EXPECT_EQ(database.state(), RecordsState::Unavailable);
    EXPECT_NE(database.problem(), "");
    EXPECT_FALSE(database.Add({}));
    EXPECT_FALSE(database.All());
}

}  // namespace
}  // namespace corvil::records
