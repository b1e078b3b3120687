// Several processes at once: concurrent writers lose nothing, a killed writer never tears the file.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "settings/settings_file.h"
#include "settings/settings_lock.h"
#include "settings/settings_paths.h"
#include "test_support.h"

namespace corvil {
namespace {

using settings_test::CloseInput;
using settings_test::Finish;
using settings_test::HelperProcess;
using settings_test::ReadBytes;
using settings_test::SplitLines;
using settings_test::StartHelper;
using settings_test::TemporaryDirectory;
using settings_test::WriteBytes;
namespace fs = std::filesystem;

constexpr std::string_view kFixture =
    "; shared by two copies of the game\n"
    "[Other]\n"
    "XPOS=keep\n"
    "\n"
    "[Data]\n"
    "MAX=250\n";

TEST(ConcurrentWriters, EveryKeyOfEveryWriterSurvives) {
    constexpr int kRounds = 3;
    constexpr int kWriters = 6;
    constexpr int kKeysEach = 25;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const TemporaryDirectory directory;
        const fs::path file = directory.path() / "corvil.ini";
        WriteBytes(file, kFixture);

        std::vector<HelperProcess> writers;
        std::vector<std::string> prefixes;
        for (int writer = 0; writer < kWriters; ++writer) {
            prefixes.push_back("W" + std::to_string(writer) + "_");
            writers.push_back(StartHelper(
                {"keys", file.string(), "Data", prefixes.back(), std::to_string(kKeysEach)}));
        }
        // Each writer waits for its input to close, so that all of them start together.
        for (HelperProcess& writer : writers) {
            CloseInput(writer);
        }
        for (HelperProcess& writer : writers) {
            EXPECT_EQ(Finish(writer).exit_code, 0);
        }

        for (const std::string& prefix : prefixes) {
            for (int key = 0; key < kKeysEach; ++key) {
                EXPECT_EQ(ReadIniString(file, "Data", prefix + std::to_string(key)),
                          std::to_string(key))
                    << prefix << key;
            }
        }
        EXPECT_NE(std::find(prefixes.begin(), prefixes.end(), ReadIniString(file, "Data", "LAST")),
                  prefixes.end());
        EXPECT_EQ(ReadIniString(file, "Data", "MAX"), "250");
        EXPECT_EQ(ReadIniString(file, "Other", "XPOS"), "keep");
        const std::string contents = ReadBytes(file);
        EXPECT_TRUE(contents.starts_with(kFixture));
        EXPECT_EQ(SplitLines(contents).size(),
                  SplitLines(kFixture).size() + kWriters * kKeysEach + 1);
    }
}

// Copies of the game winning at once, each storing its time where it beats the one stored: no
// copy's store comes from a reading that another's store made stale, so the file never gets worse
// and ends with the best of all.
TEST(ConcurrentWriters, BestTimesAreReadWithinTheWriteThatStoresThem) {
    const TemporaryDirectory directory;
    const fs::path file = directory.path() / "corvil.ini";
    WriteBytes(file, "[Data]\nXPOS=1500\nMAX=100000\n");
    constexpr int kWriters = 8;
    constexpr int kStoresEach = 40;
    std::vector<HelperProcess> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.push_back(
            StartHelper({"lower", file.string(), "MAX", std::to_string(99999 - writer),
                         std::to_string(kWriters), std::to_string(kStoresEach)}));
    }
    for (HelperProcess& writer : writers) {
        CloseInput(writer);
    }
    for (HelperProcess& writer : writers) {
        const settings_test::HelperResult result = Finish(writer);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.output, "");
    }
    EXPECT_EQ(ReadIniString(file, "Data", "MAX"),
              std::to_string(99999 - (kWriters - 1) - (kStoresEach - 1) * kWriters));
    EXPECT_EQ(ReadIniString(file, "Data", "XPOS"), "1500");
}

// Start-up reads a place while another copy saves one: the two halves of each place it reads come
// from one save.
TEST(ConcurrentWriters, APlaceIsReadAsItWasSaved) {
    const TemporaryDirectory directory;
    const fs::path executable = directory.path() / "corvil";
    WriteBytes(SettingsFileBeside(executable), "[Data]\nMAX=412\n");
    HelperProcess saver = StartHelper({"place", SettingsFileBeside(executable).string()});
    char ready = 0;
    ASSERT_EQ(read(saver.output, &ready, 1), 1) << "the saver never saved";
    constexpr int kReads = 10000;
    int torn = 0;
    for (int read = 0; read < kReads; ++read) {
        const std::vector<std::string> place =
            GetIniStrings("Data", {"XPOS", "YPOS", "MAX"}, executable);
        ASSERT_EQ(place.size(), 3u);
        torn += place[0] != place[1] ? 1 : 0;
        EXPECT_EQ(place[2], "412");
    }
    kill(saver.pid, SIGKILL);
    Finish(saver);
    EXPECT_EQ(torn, 0) << "of " << kReads << " reads";
}

// Whether `line` is `prefix`, some decimal digits and a line end.
bool IsNumberLine(std::string_view line, std::string_view prefix) {
    if (!line.starts_with(prefix) || !line.ends_with('\n')) {
        return false;
    }
    const std::string_view digits = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    return !digits.empty() &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

TEST(KilledWriter, LeavesTheOldFileOrTheNewAndNoLock) {
    constexpr int kKills = 40;
    const TemporaryDirectory directory;
    const fs::path file = directory.path() / "corvil.ini";
    // Large enough that a kill often lands in the middle of writing it out.
    std::string padding;
    for (int line = 0; line < 4000; ++line) {
        padding += "; padding line " + std::to_string(line) + "\n";
    }
    const std::string fixture = padding + "[Data]\nK=0\nAFTER=0\n[Other]\nXPOS=keep\n";
    WriteBytes(file, fixture);
    const std::vector<std::string> fixture_lines = SplitLines(fixture);
    const std::size_t key_line = 4001;
    const std::size_t after_line = 4002;

    std::mt19937 random(7);
    std::uniform_int_distribution<int> delay_us(0, 3000);
    for (int kill_number = 1; kill_number <= kKills; ++kill_number) {
        SCOPED_TRACE("kill " + std::to_string(kill_number));
        HelperProcess writer = StartHelper({"churn", file.string(), "Data", "K"});
        char ready = 0;
        ASSERT_EQ(read(writer.output, &ready, 1), 1) << "the writer never wrote";
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        kill(writer.pid, SIGKILL);
        EXPECT_EQ(Finish(writer).exit_code, 128 + SIGKILL);

        const std::vector<std::string> lines = SplitLines(ReadBytes(file));
        ASSERT_EQ(lines.size(), fixture_lines.size());
        for (std::size_t index = 0; index < lines.size(); ++index) {
            if (index == key_line) {
                EXPECT_TRUE(IsNumberLine(lines[index], "K=")) << lines[index];
            } else if (index == after_line) {
                EXPECT_EQ(lines[index], "AFTER=" + std::to_string(kill_number - 1) + "\n");
            } else {
                ASSERT_EQ(lines[index], fixture_lines[index]) << "line " << index;
            }
        }

        // The killed writer's lock must not hold up the next one, nor its temporary file stay.
        WriteIniString(file, "Data", "AFTER", std::to_string(kill_number));
        EXPECT_EQ(ReadIniString(file, "Data", "AFTER"), std::to_string(kill_number));
        EXPECT_EQ(settings_test::Entries(directory.path()),
                  (std::vector<std::string>{".corvil.ini.lock", "corvil.ini"}));
    }
}

// A writer that finds the lock taken waits a little, then gives up its write, as the game's close
// must not hang on a copy that was stopped while it held the lock.
TEST(StuckLock, WritesGiveUpAndLeaveTheFile) {
    const TemporaryDirectory directory;
    const fs::path file = directory.path() / "corvil.ini";
    WriteBytes(file, kFixture);
    const settings_test::HeldLock held(directory.path() / ".corvil.ini.lock");
    // The two writes of the game's close.
    for (const auto& [key, value] : {std::pair{"XPOS", "1500"}, std::pair{"YPOS", "3000"}}) {
        SCOPED_TRACE(key);
        HelperProcess writer = StartHelper({"write", file.string(), "Data", key, value});
        const auto result = settings_test::FinishWithin(writer, std::chrono::seconds(30));
        ASSERT_TRUE(result.has_value()) << "the write still waits for the lock";
        EXPECT_EQ(result->exit_code, 0);
    }
    EXPECT_EQ(ReadBytes(file), kFixture);
    EXPECT_EQ(settings_test::Entries(directory.path()),
              (std::vector<std::string>{".corvil.ini.lock", "corvil.ini"}));
}

// A reader that finds the lock taken waits as a writer does, then takes the file as it stands,
// which two reads in a row find the same.
TEST(StuckLock, ReadsGiveTheFileAfterTheWait) {
    const TemporaryDirectory directory;
    const fs::path file = directory.path() / "corvil.ini";
    WriteBytes(file, kFixture);
    const int folder = open(directory.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(flock(folder, LOCK_EX), 0);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadIniString(file, "Data", "MAX"), "250");
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(2))
        << "the read did not wait for the lock";
    close(folder);
}

// Writers as a user without the power to ignore permissions, in a folder they may write. It lies
// in memory where there is a tmpfs for it, where syncing costs nothing: no disk busy with other
// work holds a writer up for the two seconds after which the others give up.
class UnprivilegedWriters : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        runner_ = settings_test::UnprivilegedRunner::Make(directory_.path(), reason);
        if (!runner_) {
            GTEST_SKIP() << reason;
        }
        if (access("/dev/shm", W_OK | X_OK) == 0) {
            in_memory_.emplace("/dev/shm");
            folder_ = in_memory_->path() / "game";
            file_ = folder_ / "corvil.ini";
        }
        fs::create_directory(folder_);
        runner_->GiveAway(folder_);
    }

    TemporaryDirectory directory_;
    std::optional<settings_test::UnprivilegedRunner> runner_;
    std::optional<TemporaryDirectory> in_memory_;
    fs::path folder_ = directory_.path() / "game";
    fs::path file_ = folder_ / "corvil.ini";
};

// Four writers at once, while the lock file cannot be used: every key of every writer survives,
// as the lock they share outlasts each rename of the settings file.
TEST_F(UnprivilegedWriters, LoseNothingWhenTheLockFileCannotBeUsed) {
    constexpr int kWriters = 4;
    constexpr int kKeysEach = 100;
    const fs::path lock = folder_ / ".corvil.ini.lock";
    enum class Lock { kClosed, kLink, kDeleted };
    for (const auto& [what, kind] : {std::pair{"closed to the writers", Lock::kClosed},
                                     std::pair{"a symbolic link", Lock::kLink},
                                     std::pair{"deleted while they write", Lock::kDeleted}}) {
        SCOPED_TRACE(what);
        fs::remove(lock);
        fs::remove(file_);
        WriteBytes(file_, kFixture);
        runner_->GiveAway(file_);
        if (kind == Lock::kClosed) {
            WriteBytes(lock, "");
            fs::permissions(lock, fs::perms::none);
        } else if (kind == Lock::kLink) {
            fs::create_symlink("elsewhere", lock);
        }
        std::atomic<bool> done = false;
        // Clang 14 cannot capture a structured binding: the lambda takes a copy.
        std::thread deleter([&, deletes = kind == Lock::kDeleted] {
            while (deletes && !done) {
                unlink(lock.c_str());
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        std::vector<HelperProcess> writers;
        for (int writer = 0; writer < kWriters; ++writer) {
            writers.push_back(
                runner_->Start({"keys", file_.string(), "Data", "W" + std::to_string(writer) + "_",
                                std::to_string(kKeysEach)}));
        }
        for (HelperProcess& writer : writers) {
            CloseInput(writer);
        }
        for (HelperProcess& writer : writers) {
            EXPECT_EQ(Finish(writer).exit_code, 0);
        }
        done = true;
        deleter.join();

        int lost = 0;
        for (int writer = 0; writer < kWriters; ++writer) {
            for (int key = 0; key < kKeysEach; ++key) {
                const std::string name = "W" + std::to_string(writer) + "_" + std::to_string(key);
                lost += ReadIniString(file_, "Data", name) == std::to_string(key) ? 0 : 1;
            }
        }
        EXPECT_EQ(lost, 0) << "of " << kWriters * kKeysEach << " keys";
        EXPECT_EQ(ReadIniString(file_, "Other", "XPOS"), "keep");
        EXPECT_TRUE(ReadBytes(file_).starts_with(kFixture));
    }
}

// Many pages of a section of their own, which in memory take about as long to write as to read,
// so that writes and reads overlap often.
std::string ManyPages() {
    std::string filler = "[Filler]\n";
    for (int line = 0; filler.size() < 256 * 4096; ++line) {
        filler += "Key" + std::to_string(line) + "=value of line " + std::to_string(line) + "\n";
    }
    return filler;
}

// Readers beside a writer that rewrites the file in place, in a folder it may not write: every
// read gives the whole text from before a write or from after it, never parts of two.
TEST_F(UnprivilegedWriters, ReadersNeverSeeAHalfWrittenText) {
    constexpr int kReaders = 3;
    constexpr int kWrites = 100;
    const std::string filler = ManyPages();
    const std::string short_text = "[Data]\nXPOS=1\n" + filler;
    const std::string long_text = "[Data]\nXPOS=1000000\n" + filler;
    WriteBytes(file_, short_text);
    runner_->GiveAway(file_);
    fs::permissions(folder_,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    HelperProcess writer = runner_->Start({"swing", file_.string(), "Data", "XPOS"});
    // For each write asked for, each reader reads once, at a moment drawn from a fixed seed
    // within about as long as the write takes.
    std::atomic<int> asked = 0;
    std::atomic<bool> finished = false;
    std::atomic<int> reads = 0;
    std::atomic<int> torn = 0;
    std::atomic<int> long_seen = 0;
    // Of the torn reads, those that gave nothing, and of those the ones that took at least the two
    // seconds after which a read gives up waiting for the lock and reads the file unlocked: a
    // failure tells a read refused apart from a mixed text, and a locked read from an unlocked one.
    std::atomic<int> unread = 0;
    std::atomic<int> unread_after_wait = 0;
    std::vector<std::thread> readers;
    for (int reader = 0; reader < kReaders; ++reader) {
        readers.emplace_back([&, reader] {
            std::mt19937 random(reader + 1);
            std::uniform_int_distribution<int> delay_us(0, 20000);
            for (int last = 0; !finished;) {
                if (asked == last) {
                    std::this_thread::yield();
                    continue;
                }
                last = asked;
                std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
                const auto started = std::chrono::steady_clock::now();
                const std::optional<std::string> text = ReadSettingsText(file_);
                const bool waited =
                    std::chrono::steady_clock::now() - started >= std::chrono::seconds(2);
                ++reads;
                unread += text ? 0 : 1;
                unread_after_wait += !text && waited ? 1 : 0;
                torn += text == short_text || text == long_text ? 0 : 1;
                long_seen += text == long_text ? 1 : 0;
            }
        });
    }
    // On a loaded machine the readers may miss one of the texts for a while: the writer goes on,
    // within a bound, until they have met both.
    constexpr int kMostWrites = 20 * kWrites;
    const auto met_both = [&] { return long_seen > 0 && long_seen < reads - torn; };
    for (int write = 1; write <= kWrites || (!met_both() && write <= kMostWrites); ++write) {
        asked = write;
        ASSERT_EQ(::write(writer.input, "w", 1), 1);
        char written = 0;
        ASSERT_EQ(read(writer.output, &written, 1), 1) << "the writer ended";
    }
    finished = true;
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(Finish(writer).exit_code, 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads; " << unread << " of them gave nothing, "
                       << unread_after_wait << " after waiting for the lock as long as reads do";
    // The readers met the writer: they saw both of its texts.
    EXPECT_TRUE(met_both()) << long_seen << " of " << reads << " reads saw the longer text";
    EXPECT_EQ(settings_test::Entries(folder_), std::vector<std::string>{"corvil.ini"});
}

// Which file stands at `path`, and since when: it changes with each write, by rename or in place.
std::string FileVersion(const fs::path& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return {};
    }
    return std::to_string(status.st_ino) + " " + std::to_string(status.st_size) + " " +
           std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
}

// Readers beside a writer that takes the lock again the moment it lets it go, rewriting the file
// by rename and, in a folder it may not write, in place: a reader that finds the lock taken gets
// its turn after the write under way, so that no read waits out the lock and reads the file
// unlocked, and every read gives one whole text; and the writer, given way, still writes.
TEST_F(UnprivilegedWriters, AReaderGetsItsTurnBetweenBackToBackWrites) {
    constexpr int kReaders = 2;
    constexpr int kReadsEach = 8;
    // Far more than any write takes, however loaded the machine: only a writer that stopped
    // writing, or waits for ever, lets it pass.
    constexpr auto kWriteBound = std::chrono::seconds(30);
    const std::string filler = ManyPages();
    const std::vector<std::string> texts = {"[Data]\nXPOS=1\n" + filler,
                                            "[Data]\nXPOS=1000000\n" + filler};
    for (const auto& [way, in_place] :
         {std::pair{"by rename", false}, std::pair{"in place", true}}) {
        SCOPED_TRACE(way);
        WriteBytes(file_, texts[0]);
        runner_->GiveAway(file_);
        if (in_place) {
            fs::permissions(
                folder_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                fs::perm_options::remove);
        }
        HelperProcess writer = runner_->Start({"sway", file_.string(), "Data", "XPOS"});
        char ready = 0;
        ASSERT_EQ(read(writer.output, &ready, 1), 1) << "the writer never wrote";
        // Whether the writer stores another write after the file stood as `seen`, within the
        // bound; told by the file itself, so that nothing slows the writer between two writes.
        const auto stores_after = [&](const std::string& seen) {
            const auto deadline = std::chrono::steady_clock::now() + kWriteBound;
            while (FileVersion(file_) == seen && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return FileVersion(file_) != seen;
        };
        std::atomic<int> whole = 0;
        std::atomic<int> waited_out = 0;
        std::atomic<int> writer_stopped = 0;
        std::vector<std::thread> readers;
        for (int reader = 0; reader < kReaders; ++reader) {
            readers.emplace_back([&, reader] {
                std::mt19937 random(reader + 1);
                std::uniform_int_distribution<int> delay_us(0, 20000);
                for (int read = 0; read < kReadsEach; ++read) {
                    // Each read at a moment drawn from a fixed seed, and the next after a write.
                    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
                    const std::string before = FileVersion(file_);
                    const auto started = std::chrono::steady_clock::now();
                    const std::optional<std::string> text = ReadSettingsText(file_);
                    waited_out += std::chrono::steady_clock::now() - started >= kLockWait ? 1 : 0;
                    whole += text && std::ranges::find(texts, *text) != texts.end() ? 1 : 0;
                    writer_stopped += stores_after(before) ? 0 : 1;
                }
            });
        }
        for (std::thread& reader : readers) {
            reader.join();
        }
        kill(writer.pid, SIGKILL);
        EXPECT_EQ(Finish(writer).exit_code, 128 + SIGKILL);
        constexpr int kReads = kReaders * kReadsEach;
        EXPECT_EQ(waited_out, 0) << "of " << kReads
                                 << " reads waited for the lock as long as reads do";
        EXPECT_EQ(whole, kReads) << "reads gave one whole text";
        EXPECT_EQ(writer_stopped, 0) << "times the writer stored nothing more after a read";
    }
}

// Readers that may not open the folder wait at the lock file: beside a writer that writes again
// the moment it can, they too get their turn after the write under way.
TEST_F(UnprivilegedWriters, AReaderOutsideTheFolderGetsItsTurnAtTheLockFile) {
    constexpr int kReads = 16;
    const std::string filler = ManyPages();
    const std::vector<std::string> texts = {"[Data]\nXPOS=1\n" + filler,
                                            "[Data]\nXPOS=1000000\n" + filler};
    WriteBytes(file_, texts[0]);
    WriteBytes(folder_ / ".corvil.ini.lock", "");
    fs::permissions(folder_ / ".corvil.ini.lock", static_cast<fs::perms>(0644));
    // Closed to the reader's listing, as to anyone's but root's: it may only pass through.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(folder_.c_str(), 0, 0), 0);
    }
    fs::permissions(folder_, static_cast<fs::perms>(0333));
    std::atomic<bool> reading = true;
    std::thread writer([&] {
        for (int turn = 0; reading; ++turn) {
            WriteIniString(file_, "Data", "XPOS", turn % 2 == 0 ? "1000000" : "1");
        }
    });
    const settings_test::HelperResult result =
        runner_->Run({"reads", file_.string(), std::to_string(kReads)});
    reading = false;
    writer.join();
    fs::permissions(folder_, fs::perms::owner_all);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    int whole = 0;
    int waited_out = 0;
    std::istringstream lines(result.output);
    for (long size = 0, took = 0; lines >> size >> took;) {
        whole += std::ranges::any_of(texts,
                                     [size](const std::string& text) {
                                         return static_cast<long>(text.size()) == size;
                                     })
                     ? 1
                     : 0;
        waited_out += took >= std::chrono::milliseconds(kLockWait).count() ? 1 : 0;
    }
    EXPECT_EQ(waited_out, 0) << "of " << kReads << " reads waited for the lock as long as reads do";
    EXPECT_EQ(whole, kReads) << "reads gave one whole text: " << result.output;
}

}  // namespace
}  // namespace corvil
