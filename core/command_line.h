// What the game's command line asks for: a first puzzle by its code, the usage, or nothing the
// game can do; the options that are Qt's own pass on to Qt.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/puzzle.h"

namespace corvil {

// The exit status of a command line the game cannot follow, as command-line programs have it.
inline constexpr int kUsageErrorStatus = 2;

struct CommandLine {
    enum class Outcome {
        Play,     // start the game
        Usage,    // print `text` on standard output and end, with status 0
        Refused,  // print `text` on standard error and end, with kUsageErrorStatus
    };
    Outcome outcome = Outcome::Play;
    std::optional<Puzzle> firstPuzzle;
    std::string text;
    // The program's name and every argument that is not the game's, for Qt.
    std::vector<std::string> passedOn;
};

// Reads the arguments, the program's name first: --puzzle CODE (or --puzzle=CODE), -h and --help.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

}  // namespace corvil
