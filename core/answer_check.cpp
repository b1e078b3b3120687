// Judging a filled board, and what an accepted board earns.
#include "core/answer_check.h"

#include <algorithm>

#include "core/attack_steps.h"
#include "core/game.h"
#include "core/numeric_text.h"
#include "core/texts.h"
#include "core/time_attack.h"

namespace corvil {

// Texts are read as numbers and compared, and only a board that passes reaches the scoring. An
// accepted board is counted first, then scored if an attack runs, and replaced last, with the
// buttons on again after the deal. Skipping deals without judging or counting.
bool JudgeBoard(const Board& board) {
    std::array<double, kSlotCount> value{};
    for (int s = 0; s < kSlotCount; ++s) {
        value[s] = LeadingNumber(board.slotText[s]);
    }
    // Ten slots must supply ten different digits, so finding each one also rules out repeats: a
    // second 7 leaves some other digit missing.
    for (int digit = 0; digit < kTileCount; ++digit) {
        if (std::find(value.begin(), value.end(), digit) == value.end()) {
            return false;
        }
    }
    for (int i = 0; i < kEquationCount; ++i) {
        const double left = value[i];
        const double right = value[i + kEquationCount];
        const double result = LeadingNumber(board.resultText[i]);
        // Comparing doubles is exact for whole numbers this small. Any operator but plus counts as
        // minus: 3 and 8 then need a result of -5.
        const bool holds =
            board.opText[i] == text::kPlus ? result == left + right : result == left - right;
        if (!holds) {
            return false;
        }
    }
    return true;
}

bool CheckAnswer(Game& game) {
    // A board solved before the clock starts (by hand or by hints before the start) would give
    // the attack a time that no puzzle on its clock took.
    if (CountingDown(game.attack)) {
        return false;
    }
    if (!JudgeBoard(game.board)) {
        return true;
    }
    TimeAttack& attack = game.attack;
    const bool attackRunning = attack.timer1Enabled;
    // Outside an attack the buttons are off while the solved board and the old score still stand.
    if (!attackRunning) {
        game.hooks.setCheckButtonsEnabled(false);
    }
    attack.mCount += 1;
    if (attackRunning) {
        // The attack's next puzzle, or after its end a random one on the locked board.
        const std::optional<Puzzle> next = CountAttackAnswer(game);
        LayPuzzle(game.board, next ? *next : DrawPuzzle(game.random));
    } else {
        attack.scoreCountsAttack = false;
        NewQuestion(game.board, game.random);
    }
    game.hooks.setCheckButtonsEnabled(true);
    return true;
}

void SkipQuestion(Game& game) {
    // Only the time-over text is cleared, so the next skip finds nothing to reset; any other clock
    // text stays.
    if (game.attack.st == text::kTimeOver) {
        game.attack.clockShown = false;
        game.attack.st.clear();
    }
    NewQuestion(game.board, game.random);
}

}  // namespace corvil
