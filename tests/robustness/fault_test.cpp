// Faults around the game's settings file, met by the game's own start-up and shut-down: bad and
// huge files, no permission, a full disk, kills while writing, and two copies closing at once.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "records/records_database.h"
#include "settings/settings_file.h"
#include "settings/settings_paths.h"
#include "x_server.h"

namespace corvil {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr int kTwipsPerPixel = 15;  // at 96 dpi

std::string ReadBytes(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// A settings file as the game keeps it, with a comment and another section that must survive.
std::string SettingsText(const std::string& x, const std::string& y,
                         const std::string& max = "412") {
    return "; kept as it is\n[Data]\nXPOS=" + x + "\nYPOS=" + y + "\nMAX=" + max +
           "\n[Other]\nname=value\n";
}

std::string Twips(int pixels) {
    return std::to_string(pixels * kTwipsPerPixel);
}

// A fresh folder that "nobody" may enter, removed at the end with everything in it.
class Folder {
  public:
    explicit Folder(const fs::path& base = fs::temp_directory_path()) {
        std::string pattern = (base / "corvil-fault.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
        fs::permissions(path_, fs::perms::owner_all | fs::perms::group_exec |
                                   fs::perms::others_exec | fs::perms::group_read |
                                   fs::perms::others_read);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() {
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(path_, error)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
        fs::remove_all(path_, error);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

struct Outcome {
    int status = -1;  // the wait status
    std::string output;
    bool exited() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
    // The numbers after a word at a line's start, as "placed 10 20".
    std::vector<std::string> Line(const std::string& word) const {
        std::istringstream lines(output);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string first;
            words >> first;
            if (first == word) {
                std::vector<std::string> rest;
                for (std::string w; words >> w;) {
                    rest.push_back(w);
                }
                return rest;
            }
        }
        return {};
    }
};

struct Child {
    pid_t pid = -1;
    int output = -1;
};

// Runs the game's driver, or the game itself, with a home and configuration of the test's own;
// as "nobody" when asked and when the test runs as root, so that permissions hold.
class Runner {
  public:
    explicit Runner(const fs::path& work, bool asNobody = false)
        : asNobody_(asNobody && geteuid() == 0) {
        for (const char* name : {"home", "config", "runtime"}) {
            fs::create_directories(work / name);
            Own(work / name);
        }
        fs::permissions(work / "runtime", fs::perms::owner_all);
        environment_ = {"HOME=" + (work / "home").string(),
                        "XDG_CONFIG_HOME=" + (work / "config").string(),
                        "XDG_RUNTIME_DIR=" + (work / "runtime").string(),
                        "QT_QPA_PLATFORM=offscreen",
                        "QT_FONT_DPI=96",
                        "QT_SCALE_FACTOR=1"};
        for (const char* inherited : {"PATH", "LANG", "ASAN_OPTIONS", "UBSAN_OPTIONS",
                                      "LSAN_OPTIONS", "DISPLAY", "FONTCONFIG_FILE"}) {
            if (const char* value = std::getenv(inherited)) {
                environment_.push_back(std::string(inherited) + "=" + value);
            }
        }
    }

    // Sets a variable, replacing any value it had.
    void Set(const std::string& entry) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(environment_, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        environment_.push_back(entry);
    }

    // Hands a path to the user the game runs as.
    void Own(const fs::path& path) const {
        if (asNobody_ && chown(path.c_str(), kNobody, kNogroup) != 0) {
            ADD_FAILURE() << "chown " << path << ": " << std::strerror(errno);
        }
    }

    Child Start(std::vector<std::string> arguments) const {
        if (asNobody_) {
            arguments.insert(arguments.begin(), {"/usr/bin/setpriv", "--reuid=65534",
                                                 "--regid=65534", "--clear-groups", "--"});
        }
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            return {};
        }
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> environment = environment_;
        std::vector<char*> envp;
        for (std::string& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(fds[1]);
        return {pid, fds[0]};
    }

    static Outcome Finish(Child child) {
        Outcome outcome;
        char buffer[4096];
        ssize_t count = 0;
        while ((count = read(child.output, buffer, sizeof buffer)) > 0) {
            outcome.output.append(buffer, static_cast<std::size_t>(count));
        }
        close(child.output);
        waitpid(child.pid, &outcome.status, 0);
        return outcome;
    }

    Outcome Run(const std::vector<std::string>& arguments) const {
        return Finish(Start(arguments));
    }

    // The driver, started from the settings beside `executable`, then the given actions.
    Outcome Drive(const fs::path& executable, std::vector<std::string> actions = {}) const {
        actions.insert(actions.begin(), {CORVIL_GAME_DRIVER, executable.string()});
        return Run(actions);
    }

  private:
    bool asNobody_;
    std::vector<std::string> environment_;
};

// Why the game cannot run as "nobody" here, or nothing when it can.
std::optional<std::string> NobodyUnavailable(const fs::path& work) {
    if (geteuid() != 0) {
        return std::nullopt;  // permissions hold for this user as they are
    }
    if (access("/usr/bin/setpriv", X_OK) != 0) {
        return "setpriv (util-linux) is not installed";
    }
    const Outcome probe = Runner(work, true).Run({"/bin/sh", "-c", "test -x " CORVIL_GAME_DRIVER});
    if (!probe.exited()) {
        return "\"nobody\" cannot run the driver at " CORVIL_GAME_DRIVER;
    }
    return std::nullopt;
}

class GameFaults : public ::testing::Test {
  protected:
    fs::path Executable() const { return game_ / "corvil"; }
    fs::path Settings() const { return game_ / "corvil.ini"; }
    void SetUp() override { fs::create_directory(game_); }

    static void ExpectPlaced(const Outcome& outcome, int x, int y) {
        EXPECT_EQ(outcome.Line("placed"),
                  (std::vector<std::string>{std::to_string(x), std::to_string(y)}))
            << outcome.output;
    }

    Folder folder_;
    fs::path game_ = folder_.path() / "game";  // the game's folder
};

// Start-up reads what it can of a damaged file; shut-down adds the position and keeps the rest.
struct Garbage {
    const char* name;
    std::string bytes;
    std::string kept;  // what must survive, in order: all but the values the game replaces
    int placedX;       // -1: centred, whatever that is on this screen
    int placedY;
};

std::string RandomBytes(std::size_t size, std::uint32_t seed, const std::string& banned) {
    std::mt19937 random(seed);
    std::string bytes;
    while (bytes.size() < size) {
        const char c = static_cast<char>(random() & 0xff);
        if (banned.find(c) == std::string::npos) {
            bytes += c;
        }
    }
    return bytes;
}

// What a failure says of the case, and what gtest lists: its name, not its bytes.
void PrintTo(const Garbage& garbage, std::ostream* stream) {
    *stream << garbage.name;
}

class GarbageFiles : public GameFaults, public ::testing::WithParamInterface<Garbage> {};

TEST_P(GarbageFiles, StartAndCloseKeepEveryByte) {
    const Garbage& garbage = GetParam();
    WriteBytes(Settings(), garbage.bytes);
    Runner runner(folder_.path());
    const Outcome start = runner.Drive(Executable(), {"move", "21", "34", "close"});
    ASSERT_TRUE(start.exited()) << start.output;
    if (garbage.placedX >= 0) {
        ExpectPlaced(start, garbage.placedX, garbage.placedY);
    }
    EXPECT_EQ(start.Line("best"), std::vector<std::string>{"--"});

    const std::string after = ReadBytes(Settings());
    EXPECT_EQ(ReadIniString(Settings(), "Data", "XPOS"), Twips(21));
    EXPECT_EQ(ReadIniString(Settings(), "Data", "YPOS"), Twips(34));
    // Nothing but the two values changed: every byte outside them is still there, in order.
    std::size_t at = 0;
    for (const char c : garbage.kept) {
        at = after.find(c, at);
        ASSERT_NE(at, std::string::npos) << "a byte of the old file was lost";
        ++at;
    }
    const Outcome next = runner.Drive(Executable());
    ExpectPlaced(next, 21, 34);
}

INSTANTIATE_TEST_SUITE_P(
    Game, GarbageFiles,
    ::testing::Values(
        Garbage{"RandomBytes", RandomBytes(4096, 1, "[="), RandomBytes(4096, 1, "[="), -1, -1},
        Garbage{"BrokenValues",
                std::string("[Data]\nXPOS=\xff\xfe\0junk\nYPOS=\x01\x02\nMAX=\x7f\n", 35) +
                    RandomBytes(2048, 2, "[="),
                "[Data]\nXPOS=\nYPOS=\nMAX=\x7f\n" + RandomBytes(2048, 2, "[="), 0, 0},
        Garbage{"NulsAndCarriageReturns",
                std::string("\r\r\n\0\0[Data\r\nXPOS=1500\r\0\n", 24) + RandomBytes(512, 3, "["),
                std::string("\r\r\n\0\0[Data\r\nXPOS=1500\r\0\n", 24) + RandomBytes(512, 3, "["),
                -1, -1}),
    [](const ::testing::TestParamInfo<Garbage>& case_info) {
        return std::string(case_info.param.name);
    });

TEST_F(GameFaults, FiftyMegabyteFileIsReadAndKept) {
    const std::string head = SettingsText("1500", "3000");
    std::string padding;
    const std::string line = "; " + std::string(97, 'x') + "\n";
    padding.reserve(50 << 20);
    while (padding.size() < (50u << 20)) {
        padding += line;
    }
    WriteBytes(Settings(), head + padding);
    Runner runner(folder_.path());
    const Outcome outcome = runner.Drive(Executable(), {"move", "7", "9", "close"});
    ASSERT_TRUE(outcome.exited()) << outcome.output;
    ExpectPlaced(outcome, 100, 200);
    EXPECT_EQ(outcome.Line("best"), std::vector<std::string>{"41.2"});
    const std::string after = ReadBytes(Settings());
    EXPECT_TRUE(after == SettingsText(Twips(7), Twips(9)) + padding)
        << "the 50 MB file changed beyond its two values; size " << after.size();
}

TEST_F(GameFaults, UnreadableFileIsLeftAlone) {
    if (const auto reason = NobodyUnavailable(folder_.path())) {
        GTEST_SKIP() << reason.value();
    }
    Runner runner(folder_.path(), true);
    runner.Own(Settings().parent_path());
    const std::string before = SettingsText("1500", "3000");
    WriteBytes(Settings(), before);
    fs::permissions(Settings(), fs::perms::none);
    const Outcome outcome = runner.Drive(Executable(), {"move", "7", "9", "close"});
    ASSERT_TRUE(outcome.exited()) << outcome.output;
    EXPECT_EQ(outcome.Line("best"), std::vector<std::string>{"--"});  // nothing could be read
    fs::permissions(Settings(), fs::perms::owner_read);
    EXPECT_EQ(ReadBytes(Settings()), before);
    EXPECT_FALSE(fs::exists(folder_.path() / "config" / "corvil"));
}

TEST_F(GameFaults, ReadOnlyFolderWithItsOwnFileIsRewrittenInPlace) {
    if (const auto reason = NobodyUnavailable(folder_.path())) {
        GTEST_SKIP() << reason.value();
    }
    Runner runner(folder_.path(), true);
    WriteBytes(Settings(), SettingsText("1500", "3000"));
    runner.Own(Settings());
    fs::permissions(Settings().parent_path(), fs::perms::owner_read | fs::perms::owner_exec |
                                                  fs::perms::others_read | fs::perms::others_exec);
    const Outcome outcome = runner.Drive(Executable(), {"move", "7", "9", "close"});
    ASSERT_TRUE(outcome.exited()) << outcome.output;
    ExpectPlaced(outcome, 100, 200);
    EXPECT_EQ(outcome.Line("best"), std::vector<std::string>{"41.2"});
    EXPECT_EQ(ReadBytes(Settings()), SettingsText(Twips(7), Twips(9)));
    EXPECT_FALSE(fs::exists(folder_.path() / "config" / "corvil"));
}

TEST_F(GameFaults, ReadOnlyFolderAndFileMoveThePositionToTheConfigurationFolder) {
    if (const auto reason = NobodyUnavailable(folder_.path())) {
        GTEST_SKIP() << reason.value();
    }
    Runner runner(folder_.path(), true);
    const std::string before = SettingsText("1500", "3000");
    WriteBytes(Settings(), before);
    // Read-only for everyone, its owner too: a player who owns the file could write it otherwise.
    fs::permissions(Settings(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(Settings().parent_path(), fs::perms::owner_read | fs::perms::owner_exec |
                                                  fs::perms::others_read | fs::perms::others_exec);
    // Without a file of the player's own, the one beside the executable gives every value.
    const Outcome first = runner.Drive(Executable(), {"move", "7", "9", "close"});
    ASSERT_TRUE(first.exited()) << first.output;
    ExpectPlaced(first, 100, 200);
    EXPECT_EQ(first.Line("best"), std::vector<std::string>{"41.2"});
    EXPECT_EQ(ReadBytes(Settings()), before);
    const fs::path moved = folder_.path() / "config" / "corvil" / "corvil.ini";
    EXPECT_EQ(ReadIniString(moved, "Data", "XPOS"), Twips(7));
    EXPECT_EQ(ReadIniString(moved, "Data", "YPOS"), Twips(9));
    // With one, its position wins, and the best time it does not hold still comes from beside.
    const Outcome second = runner.Drive(Executable());
    ExpectPlaced(second, 7, 9);
    EXPECT_EQ(second.Line("best"), std::vector<std::string>{"41.2"});
}

// A file its owner made read-only, in a folder the player may write: the game reads it, leaves it
// exactly as it is and keeps the new place in the player's own file.
TEST_F(GameFaults, ReadOnlyFileInAWritableFolderIsLeftAsItIs) {
    if (const auto reason = NobodyUnavailable(folder_.path())) {
        GTEST_SKIP() << reason.value();
    }
    Runner runner(folder_.path(), true);
    const std::string before = SettingsText("1500", "3000");
    WriteBytes(Settings(), before);
    runner.Own(Settings().parent_path());
    runner.Own(Settings());
    fs::permissions(Settings(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const Outcome outcome = runner.Drive(Executable(), {"move", "7", "9", "close"});
    ASSERT_TRUE(outcome.exited()) << outcome.output;
    ExpectPlaced(outcome, 100, 200);
    EXPECT_EQ(outcome.Line("best"), std::vector<std::string>{"41.2"});
    EXPECT_EQ(ReadBytes(Settings()), before);
    EXPECT_EQ(fs::status(Settings()).permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const fs::path moved = folder_.path() / "config" / "corvil" / "corvil.ini";
    EXPECT_EQ(ReadIniString(moved, "Data", "XPOS"), Twips(7));
    EXPECT_EQ(ReadIniString(moved, "Data", "YPOS"), Twips(9));
}

// The attacks of games that end as the game does, the process gone at once: the records file
// alone holds them, as a player who backs up that file expects, and a backup put back between
// two games is the history the next game goes on from.
TEST_F(GameFaults, TheRecordsFileAloneHoldsEveryGamesAttacks) {
    const fs::path records = Executable().parent_path() / "corvil.records.sqlite";
    const fs::path backup = folder_.path() / "backup.sqlite";
    const fs::path copy = folder_.path() / "copy" / "corvil.records.sqlite";
    fs::create_directories(copy.parent_path());
    const auto attacksIn = [](const fs::path& file) {
        const corvil::records::RecordsDatabase database =
            corvil::records::RecordsDatabase::Open(file);
        return database.All().value_or(std::vector<corvil::records::AttackRecord>{}).size();
    };
    Runner runner(folder_.path());
    for (std::size_t game = 1; game <= 3; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        const Outcome outcome = runner.Drive(Executable(), {"attack", "45", "close"});
        ASSERT_TRUE(outcome.exited()) << outcome.output;
        // The file alone, as a player copies it.
        fs::copy_file(records, copy, fs::copy_options::overwrite_existing);
        EXPECT_EQ(attacksIn(copy), game == 3 ? 2u : game);
        if (game == 1) {
            fs::copy_file(records, backup);
        } else if (game == 2) {
            fs::copy_file(backup, records, fs::copy_options::overwrite_existing);
        }
    }
    EXPECT_EQ(attacksIn(records), 2u);
}

// A tmpfs of 64 KiB, filled up; skipped where this process may not mount one.
TEST_F(GameFaults, FullDiskLeavesTheFileAsItWas) {
    const fs::path disk = folder_.path() / "disk";
    fs::create_directory(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") != 0) {
        GTEST_SKIP() << "needs to mount a small tmpfs, as root may (" << std::strerror(errno)
                     << "); the full disk is not tested";
    }
    struct Unmount {
        fs::path path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{disk};
    const fs::path settings = disk / "corvil.ini";
    const std::string before = SettingsText("1500", "3000");
    WriteBytes(settings, before);
    {
        const int filler = open((disk / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(filler, 0);
        const std::string block(4096, 'f');
        while (write(filler, block.data(), block.size()) > 0) {
        }
        const char byte = 'f';
        while (write(filler, &byte, 1) > 0) {
        }
        close(filler);
    }
    Runner runner(folder_.path());
    const Outcome full = runner.Drive(disk / "corvil", {"move", "7", "9", "close"});
    ASSERT_TRUE(full.exited()) << full.output;
    ExpectPlaced(full, 100, 200);
    EXPECT_EQ(full.Line("best"), std::vector<std::string>{"41.2"});
    EXPECT_EQ(ReadBytes(settings), before);
    EXPECT_FALSE(fs::exists(disk / ".corvil.ini.tmp"));

    fs::remove(disk / "filler");
    const Outcome freed = runner.Drive(disk / "corvil", {"move", "8", "10", "close"});
    ASSERT_TRUE(freed.exited()) << freed.output;
    EXPECT_EQ(ReadBytes(settings), SettingsText(Twips(8), Twips(10)));
}

// The game killed at moments of its shut-down writing, drawn from a fixed seed within 1.5 times an
// uninterrupted close (CORVIL_KILL_SEED=N tries other moments): after every kill each key holds
// its old value or its new one, nothing else in the file changed, and the next start reads it.
class KilledWhileWriting : public GameFaults {
  protected:
    using TextOf = std::function<std::string(const std::string& x, const std::string& y)>;

    // Kills the game while it closes, moved to positions whose texts alternate between short and
    // long, so that the text after them shifts. `text` gives the whole file for a position,
    // `stored` the text that readers see in it, `entries` the folder's names after a clean close.
    void KillWhileClosing(const Runner& runner, int kills, const TextOf& text,
                          const std::function<std::string()>& stored,
                          const std::vector<std::string>& entries) {
        const char* given = std::getenv("CORVIL_KILL_SEED");
        const unsigned seed =
            given != nullptr && *given ? static_cast<unsigned>(std::stoul(given)) : 20261220;
        std::cout << "kill moments seed: " << seed << "\n";
        std::mt19937 random(seed);

        // Waits for the driver's "ready": from then on it only closes, saves and ends.
        const auto waitForReady = [](const Child& child) {
            std::string seen;
            char c = 0;
            while (seen.find("ready\n") == std::string::npos && read(child.output, &c, 1) == 1) {
                seen += c;
            }
            return seen;
        };
        // How long the closing takes when nothing interrupts it, both values written: the
        // shortest of three, the first of which may find nothing in the caches yet.
        auto shortest = std::chrono::steady_clock::duration::max();
        for (const char* place : {"1", "2", "3"}) {
            const Child calibration = runner.Start(
                {CORVIL_GAME_DRIVER, Executable().string(), "move", place, place, "close"});
            waitForReady(calibration);
            const auto closing = std::chrono::steady_clock::now();
            ASSERT_TRUE(Runner::Finish(calibration).exited());
            shortest = std::min(shortest, std::chrono::steady_clock::now() - closing);
        }
        const auto longest =
            std::chrono::duration_cast<std::chrono::microseconds>(shortest * 3 / 2);
        std::string stored_x = ReadIniString(Settings(), "Data", "XPOS");
        std::string stored_y = ReadIniString(Settings(), "Data", "YPOS");
        ASSERT_EQ(stored(), text(stored_x, stored_y));

        int interrupted = 0;
        int unfinished = 0;
        for (int kill = 0; kill < kills; ++kill) {
            // On the driver's 800 x 600 screen, so that the next start keeps the last of them.
            const int x = kill % 2 == 0 ? 700 + kill : 10 + kill;
            const int y = kill % 2 == 0 ? 5 + kill : 500 + kill;
            Child child = runner.Start({CORVIL_GAME_DRIVER, Executable().string(), "move",
                                        std::to_string(x), std::to_string(y), "close"});
            std::string seen = waitForReady(child);
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution<long>(0, longest.count())(random)));
            ::kill(child.pid, SIGKILL);
            const Outcome outcome = Runner::Finish(child);
            seen += outcome.output;
            interrupted += seen.find("saved") == std::string::npos ? 1 : 0;

            const std::string new_x = ReadIniString(Settings(), "Data", "XPOS");
            const std::string new_y = ReadIniString(Settings(), "Data", "YPOS");
            ASSERT_TRUE(new_x == stored_x || new_x == Twips(x))
                << "kill " << kill << " left XPOS=" << new_x;
            ASSERT_TRUE(new_y == stored_y || new_y == Twips(y))
                << "kill " << kill << " left YPOS=" << new_y;
            // Every other key, every comment and every other byte as it was.
            const std::string seen_text = stored();
            ASSERT_TRUE(seen_text == text(new_x, new_y))
                << "kill " << kill << " left a damaged file";
            unfinished += ReadBytes(Settings()) != seen_text ? 1 : 0;
            stored_x = new_x;
            stored_y = new_y;
        }
        std::cout << interrupted << " of " << kills << " closes were killed before they ended, "
                  << unfinished << " in the middle of a rewrite\n";

        // The next start reads the file, and a clean close leaves no debris.
        const Outcome last = runner.Drive(Executable(), {"move", "3", "4", "close"});
        ASSERT_TRUE(last.exited()) << last.output;
        ExpectPlaced(last, std::stoi(stored_x) / kTwipsPerPixel,
                     std::stoi(stored_y) / kTwipsPerPixel);
        EXPECT_TRUE(ReadBytes(Settings()) == text(Twips(3), Twips(4)));
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Settings().parent_path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, entries);
    }
};

// Each write goes to a new file that is renamed over the old.
TEST_F(KilledWhileWriting, LosesNothing) {
    WriteBytes(Settings(), SettingsText(Twips(5), Twips(6)));
    KillWhileClosing(
        Runner(folder_.path()), 30, [](const auto& x, const auto& y) { return SettingsText(x, y); },
        [this] { return ReadBytes(Settings()); },
        std::vector<std::string>{".corvil.ini.lock", "corvil.ini"});
}

// A folder the game cannot write, with a file it can: each write rewrites the file where it stands.
// The file spans many pages, each line of it a key, so that a write the kill cuts between two pages
// would leave a key torn.
TEST_F(KilledWhileWriting, InAFolderThatCannotBeWrittenLosesNothing) {
    if (const auto reason = NobodyUnavailable(folder_.path())) {
        GTEST_SKIP() << reason.value();
    }
    std::string filler = "[Filler]\n";
    for (int line = 0; line < 100000; ++line) {
        filler += "Key" + std::to_string(line) + "=value " + std::to_string(line) + "\n";
    }
    const TextOf text = [&filler](const std::string& x, const std::string& y) {
        return SettingsText(x, y) + filler;
    };
    // In memory where there is a tmpfs for it: syncing costs nothing there, so that writing fills
    // most of the close and most kills fall inside a write.
    const fs::path memory = "/dev/shm";
    std::optional<Folder> in_memory;
    if (access(memory.c_str(), W_OK | X_OK) == 0) {
        in_memory.emplace(memory);
        game_ = in_memory->path() / "game";
        fs::create_directory(game_);
    }
    Runner runner(folder_.path(), true);
    WriteBytes(Settings(), text(Twips(5), Twips(6)));
    runner.Own(Settings());
    fs::permissions(Settings().parent_path(), fs::perms::owner_read | fs::perms::owner_exec |
                                                  fs::perms::others_read | fs::perms::others_exec);
    KillWhileClosing(
        runner, 60, text, [this] { return ReadSettingsText(Settings()).value_or("(unreadable)"); },
        std::vector<std::string>{"corvil.ini"});
    EXPECT_FALSE(fs::exists(folder_.path() / "config" / "corvil"));
}

// The window's place is one write: a close cut off between its two keys, here by a size limit
// that lets the file grow by the first key's longer text but not by both, leaves the old place
// whole, never the left edge of one place with the top of another.
TEST_F(GameFaults, ThePlaceIsWrittenAsOne) {
    const std::string before = SettingsText("1500", "3000");
    WriteBytes(Settings(), before);
    Runner runner(folder_.path());
    // Both new texts are one digit longer than the old ones.
    const int x = 700;
    const int y = 680;
    // The limit holds from "ready" on: a write at start-up is no part of the case.
    const Outcome cut =
        runner.Drive(Executable(), {"move", std::to_string(x), std::to_string(y), "limit-file-size",
                                    std::to_string(before.size() + 1), "close"});
    // The limit ended the close while it wrote.
    ASSERT_NE(cut.output.find("ready"), std::string::npos) << cut.output;
    EXPECT_TRUE(WIFSIGNALED(cut.status) && WTERMSIG(cut.status) == SIGXFSZ) << cut.output;
    const std::string left = ReadIniString(Settings(), "Data", "XPOS");
    const std::string top = ReadIniString(Settings(), "Data", "YPOS");
    EXPECT_TRUE((left == "1500" && top == "3000") || (left == Twips(x) && top == Twips(y)))
        << "XPOS=" << left << " YPOS=" << top;

    const Outcome whole =
        runner.Drive(Executable(), {"move", std::to_string(x), std::to_string(y), "close"});
    ASSERT_TRUE(whole.exited()) << whole.output;
    EXPECT_EQ(ReadBytes(Settings()), SettingsText(Twips(x), Twips(y)));
}

// Values beyond any screen or clock: the window opens centred, as a first start does, the best time
// is kept within 32 bits, and the file keeps the stored texts until the game writes.
struct OutOfRange {
    const char* name;
    std::string x, y, max;
    int placedX, placedY;  // kCentred: where a first start puts the window
    const char* best;
};
constexpr int kCentred = std::numeric_limits<int>::min();

void PrintTo(const OutOfRange& values, std::ostream* stream) {
    *stream << values.name;
}

class OutOfRangeValues : public GameFaults, public ::testing::WithParamInterface<OutOfRange> {};

TEST_P(OutOfRangeValues, StartInRangeAndKeepTheRest) {
    const OutOfRange& values = GetParam();
    Runner runner(folder_.path());
    int placedX = values.placedX;
    int placedY = values.placedY;
    if (placedX == kCentred) {
        const Outcome first = runner.Drive(Executable());
        ASSERT_TRUE(first.exited()) << first.output;
        const std::vector<std::string> centred = first.Line("placed");
        ASSERT_EQ(centred.size(), 2u) << first.output;
        placedX = std::stoi(centred[0]);
        placedY = std::stoi(centred[1]);
    }
    const std::string before = SettingsText(values.x, values.y, values.max);
    WriteBytes(Settings(), before);
    const Outcome start = runner.Drive(Executable());
    ASSERT_TRUE(start.exited()) << start.output;
    ExpectPlaced(start, placedX, placedY);
    EXPECT_EQ(start.Line("best"), std::vector<std::string>{values.best});
    EXPECT_EQ(ReadBytes(Settings()), before) << "start-up wrote to the file";

    const Outcome close = runner.Drive(Executable(), {"close"});
    ASSERT_TRUE(close.exited()) << close.output;
    EXPECT_EQ(ReadBytes(Settings()), SettingsText(Twips(placedX), Twips(placedY), values.max));
}

INSTANTIATE_TEST_SUITE_P(
    Game, OutOfRangeValues,
    ::testing::Values(OutOfRange{"Huge", "99999999999999", "99999999999999", "99999999999999",
                                 kCentred, kCentred, "214748364.7"},
                      OutOfRange{"HugeNegative", "-99999999999", "-99999999999", "-99999999999",
                                 kCentred, kCentred, "--"},
                      OutOfRange{"Letters", "abc", "abc", "abc", 0, 0, "--"},
                      OutOfRange{"FourHundredDigits", std::string(400, '9'),
                                 "-" + std::string(400, '9'), std::string(400, '9'), kCentred,
                                 kCentred, "214748364.7"},
                      OutOfRange{"Fractions", "150.7", "-0", "10", 10, 0, "--"},
                      OutOfRange{"JustAboveNone", "15junk", "30 ", "11", 1, 2, "1.1"}),
    [](const ::testing::TestParamInfo<OutOfRange>& case_info) {
        return std::string(case_info.param.name);
    });

// Two real copies of the game in one folder, each started from a place of its own, ended by
// SIGTERM at once. Each key is its own write, so the pair may mix the two; each value must be one
// of them, whole.
TEST_F(GameFaults, TwoCopiesClosingAtOnceLeaveAWholeFile) {
    if (access("/usr/bin/xdotool", X_OK) != 0) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    const testing_support::PrivateXServer server("1280x1024");
    ASSERT_FALSE(server.failure()) << *server.failure();
    fs::copy_file(CORVIL_GAME, Executable());
    Runner runner(folder_.path());
    runner.Set("DISPLAY=" + server.display());
    runner.Set("QT_QPA_PLATFORM=xcb");
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        const int places[2][2] = {{40 + round, 60}, {500, 300 + round}};
        Child games[2];
        for (int g = 0; g < 2; ++g) {
            // Without a window manager a copy stands where its settings say; once its window
            // shows, it has read them and the file may change for the next copy.
            WriteBytes(Settings(), SettingsText(Twips(places[g][0]), Twips(places[g][1])));
            games[g] = runner.Start({Executable().string()});
            const Outcome shown =
                runner.Run({"/bin/sh", "-c",
                            "timeout 60 xdotool search --sync --onlyvisible --pid " +
                                std::to_string(games[g].pid) + " >/dev/null"});
            ASSERT_TRUE(shown.exited()) << "the window of copy " << g << " did not show";
        }
        // Neither copy's place: whatever the file says after the closes, the copies wrote it.
        WriteBytes(Settings(), SettingsText("1500", "3000"));
        kill(games[0].pid, SIGTERM);
        kill(games[1].pid, SIGTERM);
        for (const Child& game : games) {
            const Outcome ended = Runner::Finish(game);
            EXPECT_TRUE(ended.exited()) << "a copy did not end cleanly: status " << ended.status;
        }
        const std::string x = ReadIniString(Settings(), "Data", "XPOS");
        const std::string y = ReadIniString(Settings(), "Data", "YPOS");
        EXPECT_TRUE(x == Twips(places[0][0]) || x == Twips(places[1][0]))
            << "round " << round << ": XPOS=" << x;
        EXPECT_TRUE(y == Twips(places[0][1]) || y == Twips(places[1][1]))
            << "round " << round << ": YPOS=" << y;
        EXPECT_EQ(ReadBytes(Settings()), SettingsText(x, y)) << "the file is not whole";
    }
}

}  // namespace
}  // namespace corvil
