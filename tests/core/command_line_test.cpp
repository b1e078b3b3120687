// Tests of the game's command line: a first puzzle by its code, the usage, and what it refuses.
#include "core/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace corvil {
namespace {

const Puzzle kShared{{6, 0, 9, 3, 8, 7, 1, 4, 2, 5}, {true, true, false, false, true}};

TEST(CommandLine, ReadsAPuzzleCodeAndPassesQtsOptionsOn) {
    const struct {
        std::vector<std::string> arguments;
        std::optional<Puzzle> puzzle;
        std::vector<std::string> passedOn;
    } cases[] = {
        {{"corvil"}, std::nullopt, {"corvil"}},
        {{"corvil", "--puzzle", "5F7T-6CBN"}, kShared, {"corvil"}},
        {{"corvil", "--puzzle=5f7t6cbn"}, kShared, {"corvil"}},
        {{"corvil", "--puzzle", "5F7T 6CBN"}, kShared, {"corvil"}},
        {{"corvil", "-platform", "offscreen", "--puzzle", "5F7T-6CBN", "-display", ":3"},
         kShared,
         {"corvil", "-platform", "offscreen", "-display", ":3"}},
        // The last code given is the one.
        {{"corvil", "--puzzle", "2222-2222", "--puzzle", "5F7T-6CBN"}, kShared, {"corvil"}},
        {{"corvil", "--puzzles"}, std::nullopt, {"corvil", "--puzzles"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CommandLine command = ReadCommandLine(c.arguments);
        EXPECT_EQ(command.outcome, CommandLine::Outcome::Play);
        EXPECT_EQ(command.firstPuzzle, c.puzzle);
        EXPECT_EQ(command.passedOn, c.passedOn);
    }
}

TEST(CommandLine, HelpPrintsTheUsageWithThePuzzleOption) {
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        const CommandLine command = ReadCommandLine({"corvil", "--puzzle", "5F7T-6CBN", help});
        EXPECT_EQ(command.outcome, CommandLine::Outcome::Usage);
        EXPECT_TRUE(command.text.starts_with("Usage: corvil [--puzzle CODE]\n")) << command.text;
        EXPECT_NE(command.text.find("--puzzle CODE  start with the puzzle that CODE names"),
                  std::string::npos)
            << command.text;
    }
}

TEST(CommandLine, ABadOrMissingCodeIsOneLineOfWhyAndAPointerToTheHelp) {
    const struct {
        std::vector<std::string> arguments;
        const char* why;
    } cases[] = {
        {{"corvil", "--puzzle"}, "corvil: --puzzle needs a code, such as --puzzle 5F7T-6CBN\n"},
        {{"corvil", "--puzzle", "5F7T-6CBP"},
         "corvil: --puzzle: the code is mistyped: a character is wrong or two are swapped\n"},
        {{"corvil", "--puzzle", "5F7T-6CB"},
         "corvil: --puzzle: a code has eight characters, such as 5F7T-6CBN\n"},
        {{"corvil", "--puzzle=5F7O-6CBN"},
         "corvil: --puzzle: a code holds only 2 to 9 and the letters A to Y but I, L, O and U\n"},
        {{"corvil", "--puzzle", "7N78-M55Y"}, "corvil: --puzzle: the code names no puzzle\n"},
        {{"corvil", "--puzzle", ""}, "corvil: --puzzle: the code is empty\n"},
        {{"corvil", "--puzzle", "Corvil 問題 5F7T-6CBN"},
         "corvil: --puzzle: a code holds only 2 to 9 and the letters A to Y but I, L, O and U\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CommandLine command = ReadCommandLine(c.arguments);
        EXPECT_EQ(command.outcome, CommandLine::Outcome::Refused);
        EXPECT_EQ(command.text, std::string(c.why) + "Try 'corvil --help' for more information.\n");
        EXPECT_EQ(command.firstPuzzle, std::nullopt);
    }
}

}  // namespace
}  // namespace corvil
