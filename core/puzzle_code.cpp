// Puzzle codes: eight characters, shown as "XXXX-XXXX", that name one puzzle and refuse a typo.
#include "core/puzzle_code.h"

#include <array>
#include <cstdint>

namespace corvil {

// A puzzle is the number N = rank * 32 + operators, where rank is the arrangement's place among
// the 10! orders of the digits in lexicographic order and bit i of the operators is set for a
// "－" in equation i. Its six base-29 digits, most significant first, are followed by two check
// digits chosen so that, modulo 29, the eight digits c0..c7 sum to 0 and so do (j + 1) * cj.
// Two equations in distinct weights catch any one or two changed characters, so every typo of
// one character and every exchange of two characters (neighbours or not) is refused.
// This numbering is the codes' meaning: codes already shared must keep naming the same boards.

namespace {

constexpr int kBase = static_cast<int>(kPuzzleCodeAlphabet.size());
constexpr int kPayloadSymbols = 6;
constexpr int kOperatorBits = kEquationCount;
constexpr int kGroupLength = 4;

constexpr std::int64_t Factorial(int n) {
    return n <= 1 ? 1 : n * Factorial(n - 1);
}
constexpr std::int64_t kPuzzleCount = Factorial(kSlotCount) << kOperatorBits;

constexpr std::int64_t Power(int base, int exponent) {
    return exponent == 0 ? 1 : base * Power(base, exponent - 1);
}
static_assert(kBase == 29, "the check needs a prime base; the codes depend on this alphabet");
static_assert(kPuzzleCount <= Power(kBase, kPayloadSymbols), "six digits hold every puzzle");

using Symbols = std::array<int, kPuzzleCodeSymbols>;

int Modulo(std::int64_t value) {
    const int rest = static_cast<int>(value % kBase);
    return rest < 0 ? rest + kBase : rest;
}

// The sums the check makes zero, over the first `count` digits.
std::array<int, 2> CheckSums(const Symbols& symbols, int count) {
    std::int64_t plain = 0;
    std::int64_t weighted = 0;
    for (int j = 0; j < count; ++j) {
        plain += symbols[j];
        weighted += static_cast<std::int64_t>(j + 1) * symbols[j];
    }
    return {Modulo(plain), Modulo(weighted)};
}

std::int64_t Rank(const std::array<int, kSlotCount>& arrangement) {
    std::int64_t rank = 0;
    for (int s = 0; s < kSlotCount; ++s) {
        int smallerLater = 0;
        for (int t = s + 1; t < kSlotCount; ++t) {
            smallerLater += arrangement[t] < arrangement[s] ? 1 : 0;
        }
        rank += smallerLater * Factorial(kSlotCount - 1 - s);
    }
    return rank;
}

std::array<int, kSlotCount> Unrank(std::int64_t rank) {
    std::array<int, kSlotCount> arrangement{};
    std::array<bool, kTileCount> used{};
    for (int s = 0; s < kSlotCount; ++s) {
        const std::int64_t place = Factorial(kSlotCount - 1 - s);
        int smallerLater = static_cast<int>(rank / place);
        rank %= place;
        for (int digit = 0; digit < kTileCount; ++digit) {
            if (!used[digit] && smallerLater-- == 0) {
                arrangement[s] = digit;
                used[digit] = true;
                break;
            }
        }
    }
    return arrangement;
}

// The next character of UTF-8 text as a code point, or -1 for a malformed sequence.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) {
        return lead;
    }
    int following = 0;
    char32_t point = 0;
    if ((lead & 0xE0) == 0xC0) {
        following = 1;
        point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        following = 2;
        point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        following = 3;
        point = lead & 0x07;
    } else {
        return static_cast<char32_t>(-1);
    }
    for (; following > 0; --following) {
        if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
            return static_cast<char32_t>(-1);
        }
        point = (point << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    }
    return point;
}

bool IsSeparator(char32_t point) {
    // Spaces, tabs and hyphens, as typed with a Japanese input method too: the ideographic space,
    // the full-width hyphen-minus and the long-vowel mark that the hyphen key gives in kana.
    return point == U' ' || point == U'\t' || point == U'-' || point == U'\u3000' ||
           point == U'\uFF0D' || point == U'\u30FC';
}

// A character's digit in the alphabet, or -1. Lower case and full-width forms read as the
// capital they stand for.
int SymbolOf(char32_t point) {
    if (point >= U'\uFF01' && point <= U'\uFF5E') {
        point -= 0xFF01 - 0x21;
    }
    if (point >= U'a' && point <= U'z') {
        point -= U'a' - U'A';
    }
    if (point > 0x7F) {
        return -1;
    }
    const std::size_t found = kPuzzleCodeAlphabet.find(static_cast<char>(point));
    return found == std::string_view::npos ? -1 : static_cast<int>(found);
}

}  // namespace

std::string PuzzleCode(const Puzzle& puzzle) {
    std::int64_t number = Rank(puzzle.arrangement) << kOperatorBits;
    for (int i = 0; i < kEquationCount; ++i) {
        number |= puzzle.minus[i] ? std::int64_t{1} << i : 0;
    }
    Symbols symbols{};
    for (int j = kPayloadSymbols - 1; j >= 0; --j) {
        symbols[j] = static_cast<int>(number % kBase);
        number /= kBase;
    }
    // Solves c6 + c7 = -plain and 7 c6 + 8 c7 = -weighted, modulo 29.
    const auto [plain, weighted] = CheckSums(symbols, kPayloadSymbols);
    symbols[kPayloadSymbols] = Modulo(weighted - 8 * plain);
    symbols[kPayloadSymbols + 1] = Modulo(7 * plain - weighted);

    std::string code;
    for (int j = 0; j < kPuzzleCodeSymbols; ++j) {
        if (j == kGroupLength) {
            code += '-';
        }
        code += kPuzzleCodeAlphabet[static_cast<std::size_t>(symbols[j])];
    }
    return code;
}

PuzzleCodeReading ReadPuzzleCode(std::string_view text) {
    Symbols symbols{};
    int count = 0;
    bool foreign = false;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t point = NextCodePoint(text, at);
        if (IsSeparator(point)) {
            continue;
        }
        const int symbol = SymbolOf(point);
        foreign = foreign || symbol < 0;
        if (count < kPuzzleCodeSymbols && symbol >= 0) {
            symbols[static_cast<std::size_t>(count)] = symbol;
        }
        ++count;
        if (count > kPuzzleCodeSymbols && foreign) {
            break;
        }
    }
    if (count == 0) {
        return {std::nullopt, PuzzleCodeFault::kEmpty};
    }
    if (foreign) {
        return {std::nullopt, PuzzleCodeFault::kCharacter};
    }
    if (count != kPuzzleCodeSymbols) {
        return {std::nullopt, PuzzleCodeFault::kLength};
    }
    if (CheckSums(symbols, kPuzzleCodeSymbols) != std::array<int, 2>{0, 0}) {
        return {std::nullopt, PuzzleCodeFault::kCheck};
    }
    std::int64_t number = 0;
    for (int j = 0; j < kPayloadSymbols; ++j) {
        number = number * kBase + symbols[j];
    }
    if (number >= kPuzzleCount) {
        return {std::nullopt, PuzzleCodeFault::kNoPuzzle};
    }
    Puzzle puzzle;
    puzzle.arrangement = Unrank(number >> kOperatorBits);
    for (int i = 0; i < kEquationCount; ++i) {
        puzzle.minus[i] = ((number >> i) & 1) != 0;
    }
    return {puzzle, PuzzleCodeFault::kNone};
}

std::optional<Puzzle> PuzzleFromCode(std::string_view text) {
    return ReadPuzzleCode(text).puzzle;
}

}  // namespace corvil
