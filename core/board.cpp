// The one puzzle on screen: ten tiles, ten slots and five equations, and the dealing of a new one.
#include "core/board.h"

#include <utility>

#include "core/numeric_text.h"
#include "core/texts.h"

namespace corvil {

namespace {

constexpr int kShufflePasses = 21;

// The whole part of `scale` times a draw, so 0 to scale - 1 because a draw is below 1.
int DrawBelow(RandomSource& random, int scale) {
    return static_cast<int>(scale * random.Next());
}

}  // namespace

void SetUpBoard(Board& board, const std::array<TileHome, kTileCount>& homes,
                const std::array<SlotRect, kSlotCount>& slotRects) {
    for (int d = 0; d < kTileCount; ++d) {
        board.homeX[d] = homes[d].x;
        board.homeY[d] = homes[d].y;
        board.tileLeft[d] = static_cast<float>(homes[d].x);
        board.tileTop[d] = static_cast<float>(homes[d].y);
    }
    for (int s = 0; s < kSlotCount; ++s) {
        board.slotLeft[s] = slotRects[s].left;
        board.slotTop[s] = slotRects[s].top;
        board.slotWidth[s] = slotRects[s].width;
        board.slotHeight[s] = slotRects[s].height;
    }
}

void NewQuestion(Board& board, RandomSource& random) {
    board.instructionText = text::kInstruction;

    // The hidden arrangement: digit a[s] in slot s solves the puzzle. It is dropped at the end.
    std::array<int, kSlotCount> a{};
    for (int k = 0; k < kSlotCount; ++k) {
        board.slotText[k].clear();
        a[k] = k;
    }
    for (int pass = 0; pass < kShufflePasses; ++pass) {
        const int p = DrawBelow(random, kSlotCount);
        const int q = DrawBelow(random, kSlotCount);
        std::swap(a[p], a[q]);
    }
    for (int i = 0; i < kEquationCount; ++i) {
        const int left = a[i];
        const int right = a[i + kEquationCount];
        if (DrawBelow(random, 2) == 0) {
            board.opText[i] = text::kPlus;
            board.resultText[i] = NumberText(left + right);
        } else {
            board.opText[i] = text::kMinus;
            board.resultText[i] = NumberText(left - right);
        }
    }
    for (int d = 0; d < kTileCount; ++d) {
        board.tileLeft[d] = static_cast<float>(board.homeX[d]);
        board.tileTop[d] = static_cast<float>(board.homeY[d]);
    }
    ++board.puzzlesDealt;
}

}  // namespace corvil
