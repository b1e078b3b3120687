// The puzzle on screen as a text to share: its code, then its five equations.
#include "core/shared_puzzle.h"

#include "core/accessible_names.h"
#include "core/puzzle_code.h"
#include "core/texts.h"

namespace corvil {

std::string SharedPuzzleText(const Board& board) {
    std::string shared = std::string(text::kSharedPuzzleTitle) + PuzzleCode(board.puzzle) + "\n";
    const std::string slot(text::kSlotBox);
    for (int number = 1; number <= kEquationCount; ++number) {
        const int i = EquationNumbered(number);
        shared += slot + " " + board.opText[i] + " " + slot + " " + std::string(text::kEquals) +
                  " " + board.resultText[i] + "\n";
    }
    return shared;
}

}  // namespace corvil
