// Shared helpers of the core tests: scripted random sources, the window's layout, board checks and
// a brute-force solver.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/board.h"
#include "core/board_layout.h"
#include "core/random_source.h"
#include "core/texts.h"
#include "core/tile_placement.h"
#include "core/time_attack.h"

namespace corvil::testing_support {

// The monotonic clock of the tests: it moves only a tenth at each tick they give, so that every
// tick comes on time.
inline MonotonicTime& TestClock() {
    static MonotonicTime now{};
    return now;
}
inline MonotonicTime Now() {
    return TestClock();
}
inline MonotonicTime NextTick() {
    return TestClock() += kTenth;
}

// Gives its values in turn, starting again after the last one, and counts what it gave.
class SequenceRandom final : public RandomSource {
  public:
    explicit SequenceRandom(std::vector<double> values) : values_(std::move(values)) {}
    SequenceRandom(std::initializer_list<double> values) : values_(values) {}

    double Next() override {
        const double value = values_[draws_ % values_.size()];
        ++draws_;
        return value;
    }
    std::size_t draws() const { return draws_; }

  private:
    std::vector<double> values_;
    std::size_t draws_ = 0;
};

inline constexpr std::size_t kDrawsPerPuzzle = 47;

// The draws of one puzzle that keeps the order 0..9 (every exchange is position 0 with itself)
// and gives the equations the operators "＋－＋－＋": results 5, -5, 9, -5, 13.
inline std::vector<double> MixedOperatorDraws() {
    std::vector<double> draws(kDrawsPerPuzzle - kEquationCount, 0.0);
    draws.insert(draws.end(), {0.0, 0.99, 0.0, 0.99, 0.0});
    return draws;
}

// The main window's layout, in twips.
inline std::array<TileHome, kTileCount> LayoutHomes() {
    return layout::BoardHomes();
}

inline std::array<SlotRect, kSlotCount> LayoutSlots() {
    return layout::BoardSlots();
}

inline Board LayoutBoard() {
    Board board;
    SetUpBoard(board, LayoutHomes(), LayoutSlots());
    return board;
}

// A tile index for each slot, or kEmpty.
inline constexpr int kEmpty = -1;
using Arrangement = std::array<int, kSlotCount>;

inline constexpr Arrangement kIdentity{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Puts the tiles of `arrangement` into their slots the way a player would, by dropping each one
// just inside its slot's corner; every other tile goes home.
inline void PlaceTiles(Board& board, const Arrangement& arrangement) {
    for (int d = 0; d < kTileCount; ++d) {
        PickUpTile(board, d);
        SendTileHome(board, d);
    }
    for (int s = 0; s < kSlotCount; ++s) {
        if (arrangement[s] != kEmpty) {
            DropTile(board, arrangement[s], board.slotLeft[s] + 1, board.slotTop[s] + 1);
        }
    }
}

inline bool AtHome(const Board& board, int tile) {
    return board.tileLeft[tile] == static_cast<float>(board.homeX[tile]) &&
           board.tileTop[tile] == static_cast<float>(board.homeY[tile]);
}

inline bool AtSlotCorner(const Board& board, int tile, int slot) {
    return board.tileLeft[tile] == board.slotLeft[slot] &&
           board.tileTop[tile] == board.slotTop[slot];
}

// The invariants that hold between moves: each tile at its home or at exactly one slot corner,
// and a slot's record holding the index of the tile at its corner, or "" when there is none.
inline ::testing::AssertionResult BoardIsConsistent(const Board& board) {
    for (int d = 0; d < kTileCount; ++d) {
        int corners = 0;
        for (int s = 0; s < kSlotCount; ++s) {
            corners += AtSlotCorner(board, d, s) ? 1 : 0;
        }
        const bool atRest = AtHome(board, d) ? corners == 0 : corners == 1;
        if (!atRest) {
            return ::testing::AssertionFailure()
                   << "tile " << d << " stands at (" << board.tileLeft[d] << ", "
                   << board.tileTop[d] << "), neither at its home nor at one slot corner";
        }
    }
    for (int s = 0; s < kSlotCount; ++s) {
        std::string expected;
        for (int d = 0; d < kTileCount; ++d) {
            if (AtSlotCorner(board, d, s)) {
                expected = std::to_string(d);
            }
        }
        if (board.slotText[s] != expected) {
            return ::testing::AssertionFailure()
                   << "slot " << s << " records \"" << board.slotText[s] << "\" but holds \""
                   << expected << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

// Field by field, naming the first field that differs.
inline ::testing::AssertionResult SameBoard(const Board& actual, const Board& expected) {
    const std::pair<const char*, bool> fields[] = {
        {"tileLeft", actual.tileLeft == expected.tileLeft},
        {"tileTop", actual.tileTop == expected.tileTop},
        {"homeX", actual.homeX == expected.homeX},
        {"homeY", actual.homeY == expected.homeY},
        {"slotLeft", actual.slotLeft == expected.slotLeft},
        {"slotTop", actual.slotTop == expected.slotTop},
        {"slotWidth", actual.slotWidth == expected.slotWidth},
        {"slotHeight", actual.slotHeight == expected.slotHeight},
        {"slotText", actual.slotText == expected.slotText},
        {"opText", actual.opText == expected.opText},
        {"resultText", actual.resultText == expected.resultText},
        {"instructionText", actual.instructionText == expected.instructionText},
    };
    for (const auto& [field, same] : fields) {
        if (!same) {
            return ::testing::AssertionFailure() << "the boards differ in " << field;
        }
    }
    return ::testing::AssertionSuccess();
}

// Every arrangement of the ten digits over the ten slots that makes all five equations hold,
// found by trying the digits slot by slot and giving up on an equation as soon as both its
// operands are placed and it fails. Reads the results with the standard library, not the core.
class Solver {
  public:
    explicit Solver(const Board& board) {
        for (int i = 0; i < kEquationCount; ++i) {
            plus_[i] = board.opText[i] == text::kPlus;
            result_[i] = std::stoi(board.resultText[i]);
        }
    }

    std::vector<Arrangement> Solve() {
        solutions_.clear();
        used_.fill(false);
        Place(0);
        return solutions_;
    }

  private:
    // Slots in the order 0, 5, 1, 6, ..., so that each equation is complete as early as can be.
    void Place(int step) {
        if (step == kSlotCount) {
            solutions_.push_back(current_);
            return;
        }
        const int equation = step / 2;
        const int slot = step % 2 == 0 ? equation : equation + kEquationCount;
        for (int digit = 0; digit < kTileCount; ++digit) {
            if (used_[digit]) {
                continue;
            }
            current_[slot] = digit;
            if (step % 2 == 1 && !Holds(equation)) {
                continue;
            }
            used_[digit] = true;
            Place(step + 1);
            used_[digit] = false;
        }
    }

    bool Holds(int i) const {
        const int left = current_[i];
        const int right = current_[i + kEquationCount];
        return result_[i] == (plus_[i] ? left + right : left - right);
    }

    std::array<bool, kEquationCount> plus_{};
    std::array<int, kEquationCount> result_{};
    std::array<bool, kTileCount> used_{};
    Arrangement current_{};
    std::vector<Arrangement> solutions_;
};

}  // namespace corvil::testing_support
