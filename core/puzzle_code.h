// Puzzle codes: eight characters, shown as "XXXX-XXXX", that name one puzzle and refuse a typo.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/puzzle.h"

namespace corvil {

// The characters of a code: the digits and capitals less those that pass for another
// (0 O, 1 I L, 2 Z, U V), 29 of them, so that the check is arithmetic modulo a prime.
inline constexpr std::string_view kPuzzleCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTVWXY";
inline constexpr int kPuzzleCodeSymbols = 8;

// Why a text is no puzzle's code.
enum class PuzzleCodeFault {
    kNone,
    kEmpty,      // nothing but spaces and hyphens
    kLength,     // more or fewer than eight characters of a code
    kCharacter,  // a character no code holds
    kCheck,      // the check refuses it: a character typed wrong or two swapped
    kNoPuzzle,   // the check passes but it names no arrangement of the ten digits
};

struct PuzzleCodeReading {
    std::optional<Puzzle> puzzle;
    PuzzleCodeFault fault = PuzzleCodeFault::kNone;
};

// The code of a puzzle whose arrangement is a permutation of 0..9: nine characters, a hyphen
// between two groups of four.
std::string PuzzleCode(const Puzzle& puzzle);

// Reads a code. Case, spaces and hyphens (ASCII and full-width) are ignored, and full-width
// letters and digits read as their ASCII forms; anything else is refused with its fault.
PuzzleCodeReading ReadPuzzleCode(std::string_view text);

// The puzzle a code names, or nothing for a bad code.
std::optional<Puzzle> PuzzleFromCode(std::string_view text);

}  // namespace corvil
