// The export's file writing on real files and processes: a link's target written and the link
// kept, a file's mode and owner kept, and a kill at any moment leaving the old text or the new.
#include "records/whole_file.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/records/records_test_support.h"
#include "tests/settings/test_support.h"

namespace corvil::records {
namespace {

namespace fs = std::filesystem;
using settings_test::Entries;
using settings_test::ReadBytes;
using settings_test::TemporaryDirectory;
using settings_test::WriteBytes;

constexpr std::size_t kNewBytes = 64 * 1024;
const std::string kOldText = "old,text\r\n";

mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// The mode of a file that a program makes with 0666: what the umask leaves.
mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Where the export goes: the path chosen, the file it names, and every name the folders hold.
struct Layout {
    const char* name;
    bool old_file;       // whether the file named holds a text before the export
    mode_t mode;         // that file's mode
    const char* chosen;  // the path chosen, in the test's folder
    std::vector<std::pair<std::string, std::string>> links;  // link, its target
};

const Layout kLayouts[] = {
    {"a new file", false, 0, "records.csv", {}},
    {"a file of mode 0600", true, 0600, "records.csv", {}},
    {"a file of mode 0640", true, 0640, "records.csv", {}},
    {"a link to a file of mode 0600",
     true,
     0600,
     "link.csv",
     {{"link.csv", "elsewhere/records.csv"}}},
    {"a link to a link",
     true,
     0644,
     "first.csv",
     {{"first.csv", "link.csv"}, {"link.csv", "elsewhere/records.csv"}}},
    {"a link to no file yet", false, 0, "link.csv", {{"link.csv", "elsewhere/records.csv"}}},
};

// The file a layout's links lead to.
fs::path Named(const fs::path& folder, const Layout& layout) {
    return folder / (layout.links.empty() ? layout.chosen : layout.links.back().second);
}

void Lay(const fs::path& folder, const Layout& layout) {
    fs::create_directories(Named(folder, layout).parent_path());
    for (const auto& [link, target] : layout.links) {
        fs::create_symlink(target, folder / link);
    }
    if (layout.old_file) {
        WriteBytes(Named(folder, layout), kOldText);
        fs::permissions(Named(folder, layout), static_cast<fs::perms>(layout.mode));
    }
}

// The links as laid, the file named holding `text` with its mode, and no other name in either
// folder.
void ExpectLaidWith(const fs::path& folder, const Layout& layout, const std::string& text) {
    for (const auto& [link, target] : layout.links) {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / link))) << link;
        EXPECT_EQ(fs::read_symlink(folder / link), target) << link;
    }
    const fs::path named = Named(folder, layout);
    EXPECT_EQ(ReadBytes(named), text);
    EXPECT_EQ(ModeOf(named), layout.old_file ? layout.mode : NewFileMode());
    std::vector<std::string> names;
    for (const auto& [link, target] : layout.links) {
        names.push_back(link);
    }
    if (named.parent_path() == folder) {
        names.push_back(named.filename().string());
    } else {
        names.push_back(named.parent_path().filename().string());
        EXPECT_EQ(Entries(named.parent_path()),
                  std::vector<std::string>{named.filename().string()});
    }
    std::ranges::sort(names);
    EXPECT_EQ(Entries(folder), names);
}

// The two ways to the file: an unnamed file, in this process, and a named temporary file, in a
// helper process that the file system refuses unnamed files.
enum class Way { kUnnamed, kNamed };

int Export(Way way, const fs::path& file) {
    const std::string text = records_test::ExportText(kNewBytes);
    if (way == Way::kUnnamed) {
        return WriteWholeFile(file, text);
    }
    const settings_test::HelperResult result =
        settings_test::RunHelper({"export", file.string(), std::to_string(kNewBytes), "named"});
    const std::size_t end = result.output.find("end ");
    if (!result.output.starts_with("begin\n") || end == std::string::npos) {
        ADD_FAILURE() << "the helper said: " << result.output;
        return -1;
    }
    return std::stoi(result.output.substr(end + 4));
}

class WholeFileTest : public ::testing::TestWithParam<Way> {};

TEST_P(WholeFileTest, WritesTheFileThePathNamesAndKeepsItsLinksAndMode) {
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        const TemporaryDirectory directory;
        Lay(directory.path(), layout);
        EXPECT_EQ(Export(GetParam(), directory.path() / layout.chosen), 0);
        ExpectLaidWith(directory.path(), layout, records_test::ExportText(kNewBytes));
    }
}

TEST_P(WholeFileTest, RefusesALoopOfLinksAndAFolderAndChangesNothing) {
    const TemporaryDirectory directory;
    fs::create_symlink("b.csv", directory.path() / "a.csv");
    fs::create_symlink("a.csv", directory.path() / "b.csv");
    fs::create_directory(directory.path() / "folder.csv");
    EXPECT_EQ(Export(GetParam(), directory.path() / "a.csv"), ELOOP);
    EXPECT_EQ(Export(GetParam(), directory.path() / "folder.csv"), EISDIR);
    EXPECT_EQ(Entries(directory.path()),
              (std::vector<std::string>{"a.csv", "b.csv", "folder.csv"}));
    EXPECT_EQ(fs::read_symlink(directory.path() / "a.csv"), "b.csv");
    EXPECT_TRUE(fs::is_empty(directory.path() / "folder.csv"));
}

INSTANTIATE_TEST_SUITE_P(Ways, WholeFileTest, ::testing::Values(Way::kUnnamed, Way::kNamed),
                         [](const ::testing::TestParamInfo<Way>& way) {
                             return way.param == Way::kUnnamed ? "ThroughAnUnnamedFile"
                                                               : "ThroughANamedFile";
                         });

// Root exports over a player's file: it stays the player's. A player who may write another's file
// in a folder they may write is refused, and the file stays as it was, its owner's.
TEST(WholeFile, KeepsTheOwnerOrRefuses) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "skipped: only root can make a file of another user's to export over";
    }
    const TemporaryDirectory directory;
    std::string reason;
    const std::optional<settings_test::UnprivilegedRunner> runner =
        settings_test::UnprivilegedRunner::Make(directory.path(), reason);
    if (!runner) {
        GTEST_SKIP() << "skipped: " << reason;
    }
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const fs::path players = directory.path() / "players.csv";
    WriteBytes(players, kOldText);
    runner->GiveAway(players);
    fs::permissions(players, static_cast<fs::perms>(0640));
    ASSERT_EQ(WriteWholeFile(players, records_test::ExportText(kNewBytes)), 0);
    struct stat status {};
    ASSERT_EQ(stat(players.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, nobody->pw_uid);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(players), records_test::ExportText(kNewBytes));

    const fs::path shared = directory.path() / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all);
    const fs::path roots = shared / "roots.csv";
    WriteBytes(roots, kOldText);
    fs::permissions(roots, static_cast<fs::perms>(0666));
    for (const char* way : {"unnamed", "named"}) {
        SCOPED_TRACE(way);
        std::vector<std::string> args = {"export", roots.string(), std::to_string(kNewBytes)};
        if (std::string(way) == "named") {
            args.push_back("named");
        }
        EXPECT_EQ(runner->Run(args).output, "begin\nend " + std::to_string(EPERM) + "\n");
        ASSERT_EQ(stat(roots.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, 0u);
        EXPECT_EQ(ReadBytes(roots), kOldText);
        EXPECT_EQ(Entries(shared), std::vector<std::string>{"roots.csv"});
    }
}

// Temporary files of exports that were killed are cleared by the next export into their folder;
// one that a living export holds, and the player's own files, are not.
TEST(WholeFile, ClearsWhatKilledExportsLeft) {
    const TemporaryDirectory directory;
    const fs::path left = directory.path() / ".records.csv.corvil-export-0123456789abcdef";
    const fs::path held = directory.path() / ".other.csv.corvil-export-fedcba9876543210";
    const std::vector<std::string> players = {".records.csv.corvil-export-0123",
                                              ".records.csv.1234",
                                              "records.csv.corvil-export-0123456789abcdef"};
    WriteBytes(left, "cut sh");
    WriteBytes(held, "being written");
    for (const std::string& name : players) {
        WriteBytes(directory.path() / name, "the player's");
    }
    const settings_test::HeldLock living(held);
    ASSERT_EQ(WriteWholeFile(directory.path() / "records.csv", "new"), 0);
    std::vector<std::string> expected = players;
    expected.push_back(held.filename().string());
    expected.push_back("records.csv");
    std::ranges::sort(expected);
    EXPECT_EQ(Entries(directory.path()), expected);
}

// Runs the records helper's export of `file` under ptrace and kills it on entering its
// `kill_at`-th system call of the export (0: never), before the call does anything. The number of
// calls that the export made, or nothing when ptrace cannot be used here.
std::optional<int> ExportKilledAt(const fs::path& file, bool named, int kill_at) {
    std::vector<std::string> args = {CORVIL_SETTINGS_HELPER, "export", file.string(),
                                     std::to_string(kNewBytes)};
    if (named) {
        args.push_back("named");
    }
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(125);
        }
        raise(SIGSTOP);
        execv(argv[0], argv.data());
        _exit(126);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        return std::nullopt;
    }
    ptrace(PTRACE_SETOPTIONS, child, nullptr,
           PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC);
    int markers = 0;
    int calls = 0;
    int passed = 0;
    while (ptrace(PTRACE_SYSCALL, child, nullptr, passed) == 0 &&
           waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
        passed = 0;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            // An event stop (the exec) passes no signal on; any other stop passes its signal.
            passed = status >> 16 != 0 ? 0 : WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0 ||
            info.op != PTRACE_SYSCALL_INFO_ENTRY) {
            continue;
        }
        if (info.entry.nr == SYS_write && info.entry.args[0] == STDOUT_FILENO) {
            if (++markers == 2) {
                // The export is over; the rest, a leak check that traces the process itself
                // among it, runs untraced.
                ptrace(PTRACE_DETACH, child, nullptr, 0);
                waitpid(child, &status, 0);
                break;
            }
        } else if (markers == 1 && ++calls == kill_at) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return calls;
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return calls;
}

class KilledExportTest : public ::testing::TestWithParam<Way> {};

// Killed at each system call of an export, the file named holds its old text or the new one
// whole, with its mode and its links; beside it stands at most a temporary file, which the next
// export clears. Through an unnamed file only a kill between naming it and renaming it over an
// old file leaves one.
TEST_P(KilledExportTest, LeavesTheOldFileOrTheNewAndTheNextExportNothingElse) {
    const bool named = GetParam() == Way::kNamed;
    const std::string new_text = records_test::ExportText(kNewBytes);
    for (const Layout& layout : {kLayouts[0], kLayouts[1], kLayouts[3]}) {
        SCOPED_TRACE(layout.name);
        std::optional<int> calls;
        {
            const TemporaryDirectory directory;
            Lay(directory.path(), layout);
            calls = ExportKilledAt(directory.path() / layout.chosen, named, 0);
            if (!calls) {
                GTEST_SKIP() << "skipped: the export cannot be traced with ptrace here";
            }
            ExpectLaidWith(directory.path(), layout, new_text);
        }
        int leaving = 0;
        for (int kill_at = 1; kill_at <= *calls; ++kill_at) {
            SCOPED_TRACE("killed at call " + std::to_string(kill_at) + " of " +
                         std::to_string(*calls));
            const TemporaryDirectory directory;
            Lay(directory.path(), layout);
            ASSERT_EQ(ExportKilledAt(directory.path() / layout.chosen, named, kill_at), kill_at);
            const fs::path file = Named(directory.path(), layout);
            if (fs::exists(file)) {
                const std::string text = ReadBytes(file);
                EXPECT_TRUE(text == new_text || (layout.old_file && text == kOldText))
                    << text.size() << " bytes";
                EXPECT_EQ(ModeOf(file), layout.old_file ? layout.mode : NewFileMode());
            } else {
                EXPECT_FALSE(layout.old_file) << "the old file is gone";
            }
            const std::string temporary = "." + file.filename().string() + ".corvil-export-";
            int left = 0;
            for (const std::string& name : Entries(file.parent_path())) {
                left += name.starts_with(temporary) ? 1 : 0;
            }
            EXPECT_LE(left, 1);
            leaving += left > 0 ? 1 : 0;
            ASSERT_EQ(WriteWholeFile(directory.path() / layout.chosen, new_text), 0);
            ExpectLaidWith(directory.path(), layout, new_text);
        }
        if (!named) {
            EXPECT_LE(leaving, layout.old_file ? 1 : 0) << "of " << *calls << " kills";
        }
        std::cout << layout.name << (named ? ", named" : ", unnamed") << ": " << leaving << " of "
                  << *calls << " kills left a temporary file\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, KilledExportTest, ::testing::Values(Way::kUnnamed, Way::kNamed),
                         [](const ::testing::TestParamInfo<Way>& way) {
                             return way.param == Way::kUnnamed ? "ThroughAnUnnamedFile"
                                                               : "ThroughANamedFile";
                         });

}  // namespace
}  // namespace corvil::records
