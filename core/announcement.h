// What a screen reader is told after each operation: what a sighted player sees change, put into
// words from the scene before the operation and the scene after it.
#pragma once

#include <string>

#include "core/puzzle_code.h"
#include "core/scene.h"

namespace corvil {

enum class Operation {
    MoveTiles,    // a tile put into a slot or sent home, by a key, a click or a drag
    Check,        // "チェック"
    StartAttack,  // "ﾀｲﾑｱﾀｯｸ開始"
    Tick,         // the clock of a time attack
    Next,         // the hidden next button
    MoveCursor,   // an arrow key
    Hint,         // one tile into its slot, or one home, for a player who is stuck
    Undo,         // the last tile move taken back
    Redo,         // the last move taken back made again
    PastePuzzle,  // the puzzle of a code on the clipboard dealt
};

// The words for what changed, or "" when nothing a listener needs to hear did: the focus tells
// where the cursor arrives, and the clock is read on demand, not every tenth.
std::string Announcement(Operation operation, const Scene& before, const Scene& after);

// The new puzzle in brief: "式1 足して 11、式2 引いて -3、…", in screen order.
std::string BriefPuzzle(const Scene& scene);
// Why a code deals no puzzle: "問題のコードが正しくありません。…".
std::string CodeFaultText(PuzzleCodeFault fault);
// The clock and the score on demand: "12.3秒、1/3問正解", and that the tiles are locked.
std::string StatusText(const Scene& scene);

}  // namespace corvil
