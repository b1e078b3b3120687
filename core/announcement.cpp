// What a screen reader is told after each operation, worked out from the scenes around it.
#include "core/announcement.h"

#include <algorithm>
#include <vector>

#include "core/accessible_names.h"
#include "core/numeric_text.h"
#include "core/texts.h"

namespace corvil {

namespace {

// Skips empty parts, so callers can pass pieces that may not apply without leaving a doubled
// separator.
std::string Join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts) {
        if (part.empty()) {
            continue;
        }
        // Tests the text built so far, not the position, so that an empty first part leaves no
        // separator at the start.
        if (!joined.empty()) {
            joined += text::kListSeparator;
        }
        joined += part;
    }
    return joined;
}

// Where a tile stands: the slot holding it, or nothing when it is at home.
std::optional<int> SlotOfTile(const Scene& scene, int tile) {
    for (int s = 0; s < kSlotCount; ++s) {
        if (scene.slotTile[s] == tile) {
            return s;
        }
    }
    return std::nullopt;
}

std::string PlaceName(std::optional<int> slot) {
    return slot ? SlotPlace(*slot) : std::string(text::kAtHome);
}

// "式1の左に 3" for one tile put into a slot; otherwise each tile that moved and where to, the
// ones that arrived in a slot first: "3 を式1の左へ、5 を元の位置へ".
std::string TileMoves(const Scene& before, const Scene& after) {
    // Tiles now in a slot, whether they came from home or from another slot; both lists run in
    // ascending tile order.
    std::vector<int> arrived;
    std::vector<int> wentHome;
    for (int d = 0; d < kTileCount; ++d) {
        const std::optional<int> from = SlotOfTile(before, d);
        const std::optional<int> to = SlotOfTile(after, d);
        // Two empty places compare equal, so a tile that stayed at home is not reported.
        if (from != to) {
            (to ? arrived : wentHome).push_back(d);
        }
    }
    // The short form is only for a tile that came from home; one moved from slot to slot takes the
    // long form. Every tile in this list has a slot in the later scene, so the dereference below
    // has a value.
    if (arrived.size() == 1 && wentHome.empty() && !SlotOfTile(before, arrived[0])) {
        return SlotPlace(*SlotOfTile(after, arrived[0])) + std::string(text::kPutInto) +
               NumberText(arrived[0]);
    }
    std::vector<std::string> moves;
    for (const std::vector<int>* tiles : {&arrived, &wentHome}) {
        for (const int d : *tiles) {
            moves.push_back(NumberText(d) + std::string(text::kMovedTile) +
                            PlaceName(SlotOfTile(after, d)) + std::string(text::kMovedTo));
        }
    }
    // With no tile moved there are no parts, and the result is empty.
    return Join(moves);
}

bool Locked(const Scene& scene) {
    return scene.lock != TileLock::Free;
}

std::string LockNotice(const Scene& scene) {
    switch (scene.lock) {
        case TileLock::UntilClockStarts:
            return std::string(text::kLockedUntilClockStarts);
        case TileLock::UntilRestart:
            return std::string(text::kLockedUntilRestart);
        case TileLock::Free:
        case TileLock::UntilNextAttack:
            break;
    }
    return std::string(text::kLockedUntilNextAttack);
}

std::string AttackEnd(const Scene& after) {
    return Join({std::string(text::kAttackOver), LockNotice(after)});
}

std::string CheckOutcome(const Scene& before, const Scene& after) {
    // The countdown judges no board, solved or not.
    if (before.lock == TileLock::UntilClockStarts) {
        return LockNotice(before);
    }
    if (!before.solved) {
        return std::string(text::kNotSolved);
    }
    // The time of each answer of an attack: the clock as it stood when it was accepted.
    const std::string time = before.attackRunning && !before.countingDown
                                 ? before.clock + std::string(text::kSecondsSuffix)
                                 : std::string();
    if (Locked(after) && !Locked(before)) {
        return std::string(text::kCorrect) + Join({time, AttackEnd(after)});
    }
    return std::string(text::kCorrect) +
           Join({after.score, time, std::string(text::kNextPuzzle) + BriefPuzzle(after)});
}

std::string TickOutcome(const Scene& before, const Scene& after) {
    if (Locked(after) && !Locked(before)) {
        return AttackEnd(after);
    }
    if (before.countingDown && !after.countingDown) {
        return Join(
            {std::string(text::kAttackStarts), std::string(text::kPuzzle) + BriefPuzzle(after)});
    }
    if (after.countingDown && after.clock != before.clock) {
        return after.clock;
    }
    return {};
}

std::string HintOutcome(const Scene& before, const Scene& after) {
    if (before.attackRunning) {
        return std::string(text::kNoHintDuringAttack);
    }
    if (Locked(before)) {
        return LockNotice(before);
    }
    if (before.slotTile == after.slotTile) {
        const bool full =
            std::all_of(before.slotTile.begin(), before.slotTile.end(),
                        [](const std::optional<int>& tile) { return tile.has_value(); });
        return full && before.solved ? std::string(text::kHintSolved) : std::string();
    }
    return std::string(text::kHint) + TileMoves(before, after);
}

std::string HistoryOutcome(bool undo, const Scene& before, const Scene& after) {
    if (Locked(before)) {
        return LockNotice(before);
    }
    if (before.slotTile == after.slotTile) {
        return std::string(undo ? text::kNothingToUndo : text::kNothingToRedo);
    }
    return std::string(undo ? text::kUndone : text::kRedone) + TileMoves(before, after);
}

std::string PasteOutcome(const Scene& before, const Scene& after) {
    if (before.attackRunning) {
        return std::string(text::kNoPasteDuringAttack);
    }
    if (Locked(before)) {
        return LockNotice(before);
    }
    return std::string(text::kPastedPuzzle) + BriefPuzzle(after);
}

}  // namespace

std::string Announcement(Operation operation, const Scene& before, const Scene& after) {
    switch (operation) {
        case Operation::MoveTiles:
            if (Locked(before) && before.slotTile == after.slotTile) {
                return LockNotice(before);
            }
            return TileMoves(before, after);
        case Operation::Check:
            return CheckOutcome(before, after);
        case Operation::StartAttack:
            if (!after.countingDown || before.countingDown) {
                return {};
            }
            // The daily attack says whose day's puzzles it deals.
            return after.dailyDate.empty()
                       ? after.clock
                       : Join({std::string(text::kDailyAttack) + after.dailyDate, after.clock});
        case Operation::Tick:
            return TickOutcome(before, after);
        case Operation::Next:
            return std::string(text::kNextPuzzle) + BriefPuzzle(after);
        case Operation::Hint:
            return HintOutcome(before, after);
        case Operation::Undo:
        case Operation::Redo:
            return HistoryOutcome(operation == Operation::Undo, before, after);
        case Operation::PastePuzzle:
            return PasteOutcome(before, after);
        case Operation::MoveCursor:
            // The first arrow key only shows the cursor, where the focus then tells it stands.
            return before.cursorSlot && before.cursorSlot == after.cursorSlot
                       ? std::string(text::kEdge)
                       : std::string();
    }
    return {};
}

std::string BriefPuzzle(const Scene& scene) {
    std::vector<std::string> equations;
    for (int number = 1; number <= kEquationCount; ++number) {
        // The loop counts the numbers a listener hears, while the scene's arrays go by equation
        // index, so each number is translated first.
        const int i = EquationNumbered(number);
        // Any operator text other than the plus is read as a minus.
        equations.push_back(
            std::string(text::kEquationWord) + NumberText(number) +
            std::string(scene.opText[i] == text::kPlus ? text::kBriefPlus : text::kBriefMinus) +
            scene.resultText[i]);
    }
    return Join(equations);
}

std::string CodeFaultText(PuzzleCodeFault fault) {
    switch (fault) {
        case PuzzleCodeFault::kNone:
            break;
        case PuzzleCodeFault::kEmpty:
        case PuzzleCodeFault::kNotFound:
            return std::string(text::kNoCodeOnClipboard);
        case PuzzleCodeFault::kLength:
            return std::string(text::kCodeLength);
        case PuzzleCodeFault::kCharacter:
            return std::string(text::kCodeCharacter);
        case PuzzleCodeFault::kCheck:
            return std::string(text::kCodeMistyped);
        case PuzzleCodeFault::kNoPuzzle:
            return std::string(text::kCodeNamesNoPuzzle);
    }
    return {};
}

std::string StatusText(const Scene& scene) {
    std::string clock;
    if (scene.clockShown && !scene.clock.empty()) {
        clock = scene.countingDown ? scene.clock : scene.clock + std::string(text::kSecondsSuffix);
    }
    return Join({clock, scene.score, Locked(scene) ? LockNotice(scene) : std::string()});
}

}  // namespace corvil
