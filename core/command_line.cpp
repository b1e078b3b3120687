// What the game's command line asks for: a first puzzle by its code, the usage, or nothing the
// game can do.
#include "core/command_line.h"

#include <string_view>

#include "core/puzzle_code.h"

namespace corvil {

namespace {

constexpr std::string_view kPuzzleOption = "--puzzle";

constexpr std::string_view kUsage =
    "Usage: corvil [--puzzle CODE]\n"
    "Place the digits 0 to 9 so that five short sums hold.\n"
    "\n"
    "  --puzzle CODE  start with the puzzle that CODE names, such as 5F7T-6CBN\n"
    "                 (Ctrl+C in the game copies the code of the puzzle on screen)\n"
    "  -h, --help     print this help and exit\n"
    "\n"
    "Qt's own options, such as -platform or -display, are passed on to Qt.\n";

std::string_view FaultWords(PuzzleCodeFault fault) {
    switch (fault) {
        case PuzzleCodeFault::kEmpty:
        case PuzzleCodeFault::kNotFound:
            return "the code is empty";
        case PuzzleCodeFault::kLength:
            return "a code has eight characters, such as 5F7T-6CBN";
        case PuzzleCodeFault::kCharacter:
            return "a code holds only 2 to 9 and the letters A to Y but I, L, O and U";
        case PuzzleCodeFault::kCheck:
            return "the code is mistyped: a character is wrong or two are swapped";
        case PuzzleCodeFault::kNoPuzzle:
        case PuzzleCodeFault::kNone:
            break;
    }
    return "the code names no puzzle";
}

CommandLine Refused(std::string_view why) {
    CommandLine refused;
    refused.outcome = CommandLine::Outcome::Refused;
    refused.text = "corvil: " + std::string(why) + "\nTry 'corvil --help' for more information.\n";
    return refused;
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
    CommandLine command;
    if (!arguments.empty()) {
        command.passedOn.push_back(arguments.front());
    }
    for (std::size_t at = 1; at < arguments.size(); ++at) {
        const std::string_view argument = arguments[at];
        if (argument == "-h" || argument == "--help") {
            CommandLine usage;
            usage.outcome = CommandLine::Outcome::Usage;
            usage.text = kUsage;
            return usage;
        }
        std::optional<std::string_view> code;
        if (argument == kPuzzleOption) {
            if (at + 1 == arguments.size()) {
                return Refused("--puzzle needs a code, such as --puzzle 5F7T-6CBN");
            }
            code = arguments[++at];
        } else if (argument.starts_with(std::string(kPuzzleOption) + "=")) {
            code = argument.substr(kPuzzleOption.size() + 1);
        }
        if (!code) {
            command.passedOn.emplace_back(argument);
            continue;
        }
        const PuzzleCodeReading reading = ReadPuzzleCode(*code);
        if (!reading.puzzle) {
            return Refused("--puzzle: " + std::string(FaultWords(reading.fault)));
        }
        command.firstPuzzle = reading.puzzle;
    }
    return command;
}

}  // namespace corvil
