// The one puzzle on screen: ten tiles, ten slots and five equations, and the dealing of a new one.
#include "core/board.h"

#include "core/numeric_text.h"
#include "core/texts.h"

namespace corvil {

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

void LayPuzzle(Board& board, const Puzzle& puzzle) {
    board.instructionText = text::kInstruction;
    for (int s = 0; s < kSlotCount; ++s) {
        board.slotText[s].clear();
    }
    for (int i = 0; i < kEquationCount; ++i) {
        const int left = puzzle.arrangement[i];
        const int right = puzzle.arrangement[i + kEquationCount];
        if (puzzle.minus[i]) {
            board.opText[i] = text::kMinus;
            board.resultText[i] = NumberText(left - right);
        } else {
            board.opText[i] = text::kPlus;
            board.resultText[i] = NumberText(left + right);
        }
    }
    for (int d = 0; d < kTileCount; ++d) {
        board.tileLeft[d] = static_cast<float>(board.homeX[d]);
        board.tileTop[d] = static_cast<float>(board.homeY[d]);
    }
    board.puzzle = puzzle;
    ++board.puzzlesDealt;
}

void NewQuestion(Board& board, RandomSource& random) {
    LayPuzzle(board, DrawPuzzle(random));
}

}  // namespace corvil
