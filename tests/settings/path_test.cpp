// Where the settings file lies: beside the executable, or in the player's configuration folder.
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings/settings_file.h"
#include "settings/settings_paths.h"
#include "test_support.h"

namespace corvil {
namespace {

using settings_test::Environment;
using settings_test::ReadBytes;
using settings_test::RunHelper;
using settings_test::TemporaryDirectory;
using settings_test::TestName;
using settings_test::UnprivilegedRunner;
using settings_test::WriteBytes;
namespace fs = std::filesystem;

// Checks which settings file belongs to an executable and which file reads and writes then go to.
// The early tests call the library in this process, or run a helper program with chosen
// environment variables: its "where" command prints the chosen path, while "set" and "get" store
// and fetch a value through it. The Fallback tests run that helper as an unprivileged user,
// because root can write to a folder whatever its permission bits say. Their folders are filled
// first and closed to writing afterwards, and then the helper's output and the files on disk are
// compared with what is expected.
TEST(SettingsFileBeside, JoinsFolderAndNameWithOneSeparator) {
    // The last extension alone is replaced, so corvil.tar.gz becomes corvil.tar.ini, and the
    // leading dot of .corvil does not start an extension. A path that ends in a slash names no
    // file and gives an empty path, not a file called ".ini" in that folder.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/usr/games/corvil", "/usr/games/corvil.ini"},
        {"/corvil", "/corvil.ini"},
        {"/opt/corvil/corvil.exe", "/opt/corvil/corvil.ini"},
        {"/opt/corvil/corvil.tar.gz", "/opt/corvil/corvil.tar.ini"},
        {"/opt/corvil/.corvil", "/opt/corvil/.corvil.ini"},
        {"/home/player/My Games/corvil", "/home/player/My Games/corvil.ini"},
        {"corvil", "corvil.ini"},
        {"bin/corvil", "bin/corvil.ini"},
        {"/opt/corvil/", ""},
        {"", ""},
    };
    for (const auto& [executable, expected] : cases) {
        SCOPED_TRACE(executable);
        // Compared as text, because two fs::path values count as equal when they differ only in
        // repeated separators, and a doubled slash would go unnoticed.
        EXPECT_EQ(SettingsFileBeside(executable).string(), expected);
    }
}

TEST(RunningExecutable, IsThisTestProgram) {
    const fs::path executable = RunningExecutable();
    EXPECT_TRUE(executable.is_absolute());
    // This is the name of the test binary itself, so renaming the build target means changing it
    // here too.
    EXPECT_EQ(executable.filename(), "corvil_settings_tests");
    EXPECT_TRUE(fs::is_regular_file(executable));
}

// When the executable's path cannot be read there is no settings file at all: nothing is read,
// and nothing is made, in the current folder least of all.
TEST(RunningExecutable, UnreadableGivesNoSettingsFile) {
    const TemporaryDirectory directory;
    // The argument stands in for the link that names the running program. Nothing exists at this
    // path, so the lookup fails and gives an empty path.
    const fs::path unreadable = RunningExecutable(directory.path() / "no-such-link");
    EXPECT_TRUE(unreadable.empty());
    EXPECT_TRUE(SettingsFileFor(unreadable).empty());

    // An empty executable path with ".ini" put after it would name this very file once the folder
    // is current. It holds XPOS=1, so a stray read would return 1 and a stray write would leave
    // 300 in it.
    WriteBytes(directory.path() / ".ini", "[Data]\nXPOS=1\n");
    // The current folder belongs to the whole process, so it is put back before the results are
    // checked and before the temporary folder goes away.
    const fs::path previous = fs::current_path();
    fs::current_path(directory.path());
    SetIniString("Data", "XPOS", "300", unreadable);
    const std::string read = GetIniString("Data", "XPOS", unreadable);
    fs::current_path(previous);

    EXPECT_EQ(read, "");
    // The listing catches a new file under another name, and the byte comparison below catches a
    // change to the decoy.
    EXPECT_EQ(settings_test::Entries(directory.path()), std::vector<std::string>{".ini"});
    EXPECT_EQ(ReadBytes(directory.path() / ".ini"), "[Data]\nXPOS=1\n");
}

TEST(SettingsFileFor, WritableFolderKeepsTheFileBeside) {
    const TemporaryDirectory directory;
    // No file is created under this name: the choice depends on the folder, which this process can
    // write.
    const fs::path executable = directory.path() / "corvil";
    EXPECT_EQ(SettingsFileFor(executable), directory.path() / "corvil.ini");
}

// A program installed under /usr keeps nothing there, whoever runs it, root included (/usr may be
// read-only and shared between machines): it uses the player's own file, or none at all.
TEST(SettingsFileFor, InstalledUnderUsrUsesThePlayersOwnFile) {
    const TemporaryDirectory home;
    // The last path reaches /usr by way of "..", so a plain comparison of its text with "/usr/bin"
    // would miss it.
    for (const std::string executable :
         {"/usr/games/corvil", "/usr/bin/corvil", "/usr/local/games/corvil", "/usr/../usr/bin/x"}) {
        SCOPED_TRACE(executable);
        // The file is named after the program even in the player's folder: /usr/bin/x gives
        // .config/corvil/x.ini.
        const std::string name = fs::path(executable).stem().string() + ".ini";
        const Environment player = {{"XDG_CONFIG_HOME", std::nullopt},
                                    {"HOME", home.path().string()}};
        EXPECT_EQ(RunHelper({"where", executable}, player).output,
                  (home.path() / ".config" / "corvil" / name).string());
        // With neither variable set there is no folder of the player's to use, and the answer is
        // an empty path. Outside /usr the same lack falls back to the file beside the executable,
        // as the last case of ChoosesTheConfigurationFolderOnlyWhenNeeded shows.
        const Environment homeless = {{"XDG_CONFIG_HOME", std::nullopt}, {"HOME", std::nullopt}};
        EXPECT_EQ(RunHelper({"where", executable}, homeless).output, "");
    }
}

TEST(GetAndSetIniString, UseTheFileBesideTheExecutable) {
    const TemporaryDirectory directory;
    const fs::path executable = directory.path() / "corvil";
    // The file does not exist yet, and reading it gives an empty string instead of an error.
    EXPECT_EQ(GetIniString("Data", "XPOS", executable), "");
    SetIniString("Data", "XPOS", "300", executable);
    SetIniString("Data", "MAX", "99", executable);
    EXPECT_EQ(GetIniString("Data", "XPOS", executable), "300");
    // The first write creates the file and its section, and the second adds its key at the end of
    // that section without a second [Data] line.
    EXPECT_EQ(ReadBytes(directory.path() / "corvil.ini"), "[Data]\nXPOS=300\nMAX=99\n");
}

TEST(GetAndSetIniString, CopiesUnderOtherNamesKeepSettingsOfTheirOwn) {
    const TemporaryDirectory directory;
    const fs::path first = directory.path() / "corvil";
    const fs::path second = directory.path() / "corvil-two.bin";
    // Real copies of the helper are needed, because each must work out its own path while it runs.
    // The commands below therefore pass no executable path.
    fs::copy_file(CORVIL_SETTINGS_HELPER, first);
    fs::copy_file(CORVIL_SETTINGS_HELPER, second);

    EXPECT_EQ(RunHelper({"set", "Data", "XPOS", "1"}, {}, first).exit_code, 0);
    EXPECT_EQ(RunHelper({"set", "Data", "XPOS", "2"}, {}, second).exit_code, 0);

    EXPECT_EQ(ReadBytes(directory.path() / "corvil.ini"), "[Data]\nXPOS=1\n");
    EXPECT_EQ(ReadBytes(directory.path() / "corvil-two.ini"), "[Data]\nXPOS=2\n");
    // The second copy has stored 2 in the same folder by now, so a shared file would show up here.
    EXPECT_EQ(RunHelper({"get", "Data", "XPOS"}, {}, first).output, "1");
}

// Base for tests in which the player may lack the right to write beside the executable. It
// supplies a home folder that the unprivileged user owns and a runner that starts the helper as
// that user.
class Fallback : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        runner_ = UnprivilegedRunner::Make(directory_.path(), reason);
        // Skipping in SetUp also keeps the test body from running, so the bodies can use runner_
        // without checking it.
        if (!runner_) {
            GTEST_SKIP() << reason;
        }
        fs::create_directory(home_);
        // The helper has to create .config inside this folder, which it could not do while the
        // folder belonged to the user running the tests.
        runner_->GiveAway(home_);
    }
    // Makes `folder` one that the unprivileged user may not write.
    static void Close(const fs::path& folder) {
        // Only the write bits are removed. Read and search permission stay, so the helper can
        // still reach a file inside the folder.
        fs::permissions(folder,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }

    // Declared before home_, whose initialiser uses its path; members are initialised in the order
    // of declaration.
    TemporaryDirectory directory_;
    std::optional<UnprivilegedRunner> runner_;
    fs::path home_ = directory_.path() / "home";
};

TEST_F(Fallback, ChoosesTheConfigurationFolderOnlyWhenNeeded) {
    enum class Beside { kNoFile, kWritableFile, kReadOnlyFile };
    struct Case {
        const char* what;
        bool folder_writable;
        Beside beside;
        // No value means the variable is unset, while an empty string means it is set but empty.
        // The two have separate rows.
        std::optional<std::string> config_home;
        bool home_set;
        bool expect_beside;
        std::string expected_folder;  // when not beside
    };
    const std::string home = home_.string();
    // A relative or empty XDG_CONFIG_HOME is passed over in favour of .config under HOME. A
    // writable file keeps the choice beside the executable even in a closed folder. With no home
    // at all the path beside is still named, although nothing can be written there.
    const std::vector<Case> cases = {
        {"writable folder", true, Beside::kNoFile, "/elsewhere", true, true, ""},
        {"closed folder, XDG_CONFIG_HOME set", false, Beside::kNoFile, "/elsewhere/config", true,
         false, "/elsewhere/config/corvil"},
        {"closed folder, XDG_CONFIG_HOME unset", false, Beside::kNoFile, std::nullopt, true, false,
         home + "/.config/corvil"},
        {"closed folder, XDG_CONFIG_HOME relative", false, Beside::kNoFile, "config", true, false,
         home + "/.config/corvil"},
        {"closed folder, XDG_CONFIG_HOME empty", false, Beside::kNoFile, "", true, false,
         home + "/.config/corvil"},
        {"closed folder, writable file", false, Beside::kWritableFile, std::nullopt, true, true,
         ""},
        {"closed folder, read-only file", false, Beside::kReadOnlyFile, std::nullopt, true, false,
         home + "/.config/corvil"},
        {"closed folder, no home at all", false, Beside::kNoFile, std::nullopt, false, true, ""},
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const Case& test_case = cases[index];
        SCOPED_TRACE(test_case.what);
        // Each case gets a folder of its own, game0 onwards, so that permissions and files from
        // one row cannot affect the next.
        const fs::path folder = directory_.path() / ("game" + std::to_string(index));
        fs::create_directory(folder);
        // The file has to be in place before the folder is closed further down. It can be empty,
        // since "where" reports a path and no value is read.
        if (test_case.beside != Beside::kNoFile) {
            WriteBytes(folder / "corvil.ini", "");
            if (test_case.beside == Beside::kWritableFile) {
                runner_->GiveAway(folder / "corvil.ini");
            } else {
                fs::permissions(folder / "corvil.ini", fs::perms::owner_read);
            }
        }
        if (test_case.folder_writable) {
            runner_->GiveAway(folder);
        } else {
            Close(folder);
        }
        const Environment environment = {
            {"XDG_CONFIG_HOME", test_case.config_home},
            {"HOME", test_case.home_set ? std::optional(home) : std::nullopt}};

        const auto result =
            runner_->Run({"where", (folder / "corvil.x86_64").string()}, environment);

        const fs::path expected = test_case.expect_beside
                                      ? folder / "corvil.ini"
                                      : fs::path(test_case.expected_folder) / "corvil.ini";
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.output, expected.string());
    }
}

TEST_F(Fallback, ConfigurationFolderIsCreatedOnFirstWrite) {
    fs::create_directory(directory_.path() / "game");
    Close(directory_.path() / "game");
    const std::string executable = (directory_.path() / "game" / "corvil").string();
    const Environment environment = {{"XDG_CONFIG_HOME", std::nullopt}, {"HOME", home_.string()}};

    // Home starts out empty, so this write has to create .config and corvil as well as the file.
    // The next one finds them there and adds to the same file.
    EXPECT_EQ(runner_->Run({"set", "Data", "XPOS", "12", executable}, environment).exit_code, 0);
    EXPECT_EQ(runner_->Run({"set", "Data", "MAX", "345", executable}, environment).exit_code, 0);

    EXPECT_EQ(ReadBytes(home_ / ".config" / "corvil" / "corvil.ini"), "[Data]\nXPOS=12\nMAX=345\n");
    EXPECT_EQ(runner_->Run({"get", "Data", "MAX", executable}, environment).output, "345");
    // The closed folder must end up without a settings file, a lock or a temporary file.
    EXPECT_TRUE(fs::is_empty(directory_.path() / "game"));
}

// A read-only file beside the executable, in a folder the game cannot write: each key is read from
// the player's own file where it holds the key, and from the file beside where it does not.
TEST_F(Fallback, ReadOnlyFileBesideIsReadWhereThePlayersOwnHoldsNothing) {
    const fs::path folder = directory_.path() / "game";
    fs::create_directory(folder);
    const std::string beside = "[Data]\nXPOS=1500\nYPOS=3000\nMAX=412\n";
    WriteBytes(folder / "corvil.ini", beside);
    // Without an option this call replaces the whole mode, leaving the file readable to everyone
    // and writable to no one.
    fs::permissions(folder / "corvil.ini",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Close(folder);
    const std::string executable = (folder / "corvil").string();
    const Environment environment = {{"XDG_CONFIG_HOME", std::nullopt}, {"HOME", home_.string()}};
    const fs::path own = home_ / ".config" / "corvil" / "corvil.ini";
    // Each call starts a new process, so the values come from the files and not from anything
    // remembered in memory.
    const auto get = [&](const char* key) {
        return runner_->Run({"get", "Data", key, executable}, environment).output;
    };

    // No file of the player's own yet.
    EXPECT_EQ(get("XPOS"), "1500");
    EXPECT_EQ(get("YPOS"), "3000");
    EXPECT_EQ(get("MAX"), "412");
    EXPECT_EQ(get("NONE"), "");

    // The game's close writes the position to the player's own file, which is read first from now.
    EXPECT_EQ(runner_->Run({"set", "Data", "XPOS", "15", executable}, environment).exit_code, 0);
    EXPECT_EQ(runner_->Run({"set", "Data", "YPOS", "-30", executable}, environment).exit_code, 0);
    // Only the keys that were set are stored; the rest of the file beside is not copied over. MAX
    // is missing here, so the read below still gets 412 from beside.
    EXPECT_EQ(ReadBytes(own), "[Data]\nXPOS=15\nYPOS=-30\n");
    EXPECT_EQ(get("XPOS"), "15");
    EXPECT_EQ(get("YPOS"), "-30");
    EXPECT_EQ(get("MAX"), "412");

    // A key the player's own file holds, even empty, hides the one beside.
    WriteBytes(own, "[Data]\nXPOS=15\nYPOS=-30\nMAX=\n");
    // What counts is whether the key is present, not whether its value has any text, so 412 must
    // not show through.
    EXPECT_EQ(get("MAX"), "");
    EXPECT_EQ(ReadBytes(folder / "corvil.ini"), beside);
}

// Where no file can be written, the game says so in one line on standard error: what was not
// saved, and where it tried.
TEST_F(Fallback, UnsavedSettingsAreReported) {
    const fs::path folder = directory_.path() / "game";
    fs::create_directory(folder);
    Close(folder);
    // A plain file where a folder is expected, so the corvil folder cannot be created below it.
    const fs::path not_a_folder = directory_.path() / "config-file";
    WriteBytes(not_a_folder, "");
    const fs::path closed = directory_.path() / "closed-config";
    fs::create_directory(closed);
    Close(closed);
    const std::string executable = (folder / "corvil").string();
    struct Case {
        const char* what;
        Environment environment;
        fs::path tried;
    };
    // The first two rows name a configuration folder that cannot be used, and the path tried is
    // still the one inside it. The last two leave no usable folder, since a relative HOME counts
    // for nothing, so the closed folder beside the executable is tried.
    const std::vector<Case> cases = {
        {"XDG_CONFIG_HOME names a file",
         {{"XDG_CONFIG_HOME", not_a_folder.string()}, {"HOME", home_.string()}},
         not_a_folder / "corvil" / "corvil.ini"},
        {"XDG_CONFIG_HOME names a folder closed to the player",
         {{"XDG_CONFIG_HOME", closed.string()}, {"HOME", home_.string()}},
         closed / "corvil" / "corvil.ini"},
        {"no HOME",
         {{"XDG_CONFIG_HOME", std::nullopt}, {"HOME", std::nullopt}},
         folder / "corvil.ini"},
        {"a relative HOME",
         {{"XDG_CONFIG_HOME", std::nullopt}, {"HOME", "home"}},
         folder / "corvil.ini"},
    };
    for (const Case& test_case : cases) {
        SCOPED_TRACE(test_case.what);
        const auto result =
            runner_->Run({"set", "Data", "XPOS", "12", executable}, test_case.environment);
        // A failed save does not make the program fail; the message is the only sign of it.
        EXPECT_EQ(result.exit_code, 0);
        // Comparing the whole output also rules out a second line or a repeated message.
        EXPECT_EQ(result.output, "corvil: XPOS of [Data] not saved: could not write " +
                                     test_case.tried.string() + "\n");
        EXPECT_TRUE(fs::is_empty(folder));
    }
    // Saved settings say nothing.
    const Environment player = {{"XDG_CONFIG_HOME", std::nullopt}, {"HOME", home_.string()}};
    EXPECT_EQ(runner_->Run({"set", "Data", "XPOS", "12", executable}, player).output, "");
}

// Where the game writes beside the executable, that file is the only one read.
TEST_F(Fallback, WritableFolderReadsOnlyTheFileBeside) {
    const fs::path folder = directory_.path() / "game";
    fs::create_directory(folder);
    runner_->GiveAway(folder);
    const fs::path own = home_ / ".config" / "corvil" / "corvil.ini";
    fs::create_directories(own.parent_path());
    WriteBytes(own, "[Data]\nXPOS=15\nMAX=99\n");
    WriteBytes(folder / "corvil.ini", "[Data]\nXPOS=1500\n");
    runner_->GiveAway(folder / "corvil.ini");
    const Environment environment = {{"XDG_CONFIG_HOME", std::nullopt}, {"HOME", home_.string()}};
    const std::string executable = (folder / "corvil").string();
    EXPECT_EQ(runner_->Run({"get", "Data", "XPOS", executable}, environment).output, "1500");
    EXPECT_EQ(runner_->Run({"get", "Data", "MAX", executable}, environment).output, "");
}

// A file the game leaves as it is, in a folder the player may write: one its owner made read-only,
// and another user's in a folder all share. Its values are read, the game's writes go to the
// player's own file, and where there is none, one line says what was not saved.
TEST_F(Fallback, ReadOnlyFileInAWritableFolderIsLeftAsItIs) {
    struct Case {
        const char* what;
        bool players_own;  // the file belongs to the player, who made it read-only
    };
    const std::string beside = "; kept\n[Data]\nXPOS=1500\nYPOS=3000\nMAX=412\n";
    for (const Case& test_case : {Case{"the owner's own, mode 0444", true},
                                  Case{"another user's, in a shared folder", false}}) {
        SCOPED_TRACE(test_case.what);
        if (!test_case.players_own && geteuid() != 0) {
            // The helper then runs as this user, whose own file it would be.
            continue;
        }
        const fs::path folder = directory_.path() / TestName(test_case.what);
        fs::create_directory(folder);
        const fs::path file = folder / "corvil.ini";
        WriteBytes(file, beside);
        if (test_case.players_own) {
            runner_->GiveAway(folder);
            runner_->GiveAway(file);
            fs::permissions(file,
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        } else {
            fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::others_read);
        }
        const fs::perms mode = fs::status(file).permissions();
        const std::string executable = (folder / "corvil").string();
        const fs::path own = home_ / TestName(test_case.what) / "corvil" / "corvil.ini";
        const Environment environment = {{"XDG_CONFIG_HOME", own.parent_path().parent_path()},
                                         {"HOME", home_.string()}};

        EXPECT_EQ(runner_->Run({"where", executable}, environment).output, own.string());
        const auto set = runner_->Run({"set", "Data", "XPOS", "15", executable}, environment);
        EXPECT_EQ(set.exit_code, 0);
        EXPECT_EQ(set.output, "");
        EXPECT_EQ(ReadBytes(own), "[Data]\nXPOS=15\n");
        EXPECT_EQ(runner_->Run({"get", "Data", "XPOS", executable}, environment).output, "15");
        EXPECT_EQ(runner_->Run({"get", "Data", "MAX", executable}, environment).output, "412");
        // Written by its file name too, it stays as it is.
        EXPECT_EQ(runner_->Run({"write", file.string(), "Data", "XPOS", "2"}).exit_code, 0);

        // Without a folder of the player's own, nothing can be written, and that is said.
        const Environment homeless = {{"XDG_CONFIG_HOME", std::nullopt}, {"HOME", std::nullopt}};
        const auto unsaved = runner_->Run({"set", "Data", "XPOS", "16", executable}, homeless);
        EXPECT_EQ(unsaved.exit_code, 0);
        EXPECT_EQ(unsaved.output,
                  "corvil: XPOS of [Data] not saved: could not write " + file.string() + "\n");

        EXPECT_EQ(ReadBytes(file), beside);
        EXPECT_EQ(fs::status(file).permissions(), mode);
    }
}

}  // namespace
}  // namespace corvil
