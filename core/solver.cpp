// Every way to solve the puzzle on the board, and the ways that keep the tiles already placed.
#include "core/solver.h"

#include "core/numeric_text.h"
#include "core/texts.h"
#include "core/tile_placement.h"

namespace corvil {

namespace {

struct OperandPair {
    int left;
    int right;
};

// The pairs of different digits that make equation i hold, read as the answer check reads it:
// "＋" adds, any other operator subtracts the right operand from the left, equality is exact.
std::vector<OperandPair> PairsHolding(const Board& board, int i) {
    const bool plus = board.opText[i] == text::kPlus;
    const double result = LeadingNumber(board.resultText[i]);
    std::vector<OperandPair> pairs;
    for (int left = 0; left < kTileCount; ++left) {
        for (int right = 0; right < kTileCount; ++right) {
            const double value = static_cast<double>(plus ? left + right : left - right);
            if (left != right && value == result) {
                pairs.push_back({left, right});
            }
        }
    }
    return pairs;
}

// Equation by equation, each pair of digits not yet used; no equation shares a slot with another.
void Extend(const std::array<std::vector<OperandPair>, kEquationCount>& pairs, int equation,
            unsigned usedDigits, SlotValues& values, std::vector<SlotValues>& solutions) {
    if (equation == kEquationCount) {
        solutions.push_back(values);
        return;
    }
    for (const OperandPair& pair : pairs[equation]) {
        const unsigned digits = (1U << pair.left) | (1U << pair.right);
        if ((usedDigits & digits) != 0) {
            continue;
        }
        values[equation] = pair.left;
        values[equation + kEquationCount] = pair.right;
        Extend(pairs, equation + 1, usedDigits | digits, values, solutions);
    }
}

// Whether a solution leaves every placed tile where it stands; an empty slot may take any value.
bool KeepsPlacedTiles(const SlotTiles& tiles, const SlotValues& solution) {
    for (int s = 0; s < kSlotCount; ++s) {
        if (tiles[s] && *tiles[s] != solution[s]) {
            return false;
        }
    }
    return true;
}

}  // namespace

SlotTiles SlotTilesOf(const Board& board) {
    SlotTiles tiles{};
    for (int s = 0; s < kSlotCount; ++s) {
        tiles[s] = TileInRecord(board.slotText[s]);
    }
    return tiles;
}

std::vector<SlotValues> SolvePuzzle(const Board& board) {
    std::array<std::vector<OperandPair>, kEquationCount> pairs;
    for (int i = 0; i < kEquationCount; ++i) {
        pairs[i] = PairsHolding(board, i);
    }
    std::vector<SlotValues> solutions;
    SlotValues values{};
    Extend(pairs, 0, 0, values, solutions);
    return solutions;
}

std::vector<SlotValues> SolutionsKeepingTiles(const Board& board) {
    const SlotTiles tiles = SlotTilesOf(board);
    std::vector<SlotValues> kept;
    for (const SlotValues& solution : SolvePuzzle(board)) {
        if (KeepsPlacedTiles(tiles, solution)) {
            kept.push_back(solution);
        }
    }
    return kept;
}

}  // namespace corvil
