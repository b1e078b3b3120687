// Several processes at once: concurrent writers lose nothing, a killed writer never tears the file.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "settings/settings_file.h"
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

}  // namespace
}  // namespace corvil
