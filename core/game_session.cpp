// The game as a window plays it: the one door through which the player's actions reach the
// rules, and the one view of what the window shows after each of them.
#include "core/game_session.h"

#include <string>
#include <utility>

#include "core/answer_check.h"
#include "core/attack_steps.h"
#include "core/board_layout.h"
#include "core/daily_puzzles.h"
#include "core/hint.h"
#include "core/puzzle_code.h"
#include "core/shared_puzzle.h"
#include "core/texts.h"
#include "core/time_attack.h"

namespace corvil {

namespace {

// Indices come from the window, and from whatever drives it: one out of range does nothing.
bool IsTile(int tile) {
    return tile >= 0 && tile < kTileCount;
}

bool IsSlot(int slot) {
    return slot >= 0 && slot < kSlotCount;
}

}  // namespace

GameSession::GameSession(std::unique_ptr<RandomSource> random, std::int32_t storedBestTime,
                         GameHooks hooks, const std::optional<Puzzle>& firstPuzzle)
    : random_(std::move(random)), game_(*random_) {
    game_.hooks = std::move(hooks);
    game_.hooks.showMessage =
        [this, show = std::move(game_.hooks.showMessage)](const std::string& message) {
            messageOpen_ = true;
            show(message);
            messageOpen_ = false;
        };
    game_.hooks.showDailyEnd =
        [this, show = std::move(game_.hooks.showDailyEnd)](const AttackEvent& end) {
            messageOpen_ = true;
            show(end);
            messageOpen_ = false;
        };
    SetUpBoard(game_.board, layout::BoardHomes(), layout::BoardSlots());
    game_.board.instructionText = text::kInstruction;
    LoadBestTime(game_.attack, storedBestTime);
    if (firstPuzzle) {
        LayPuzzle(game_.board, *firstPuzzle);
    } else {
        NewQuestion(game_.board, game_.random);
    }
    historyPuzzle_ = game_.board.puzzlesDealt;
}

Refusal GameSession::Busy() const {
    // When several reasons hold at once, the first in this order is the one given.
    if (heldTile_) {
        return Refusal::TileHeld;
    }
    if (messageOpen_) {
        return Refusal::MessageWaiting;
    }
    if (menuOpen_) {
        return Refusal::MenuOpen;
    }
    return Refusal::None;
}

Refusal GameSession::PressTile(int tile, int button, float x, float y,
                               const DragTileHook& dragTile) {
    return MoveTiles(IsTile(tile) && button == kLeftButton, [&] {
        corvil::PressTile(game_, tile, button, x, y, [this, &dragTile](int held) {
            heldTile_ = held;
            const std::optional<TileCorner> corner = dragTile(held);
            heldTile_.reset();
            return corner;
        });
    });
}

Refusal GameSession::PlaceTile(int tile, int slot) {
    return MoveTiles(IsTile(tile) && IsSlot(slot), [&] { corvil::PlaceTile(game_, tile, slot); });
}

Refusal GameSession::ClearSlot(int slot) {
    return MoveTiles(IsSlot(slot), [&] { corvil::ClearSlot(game_, slot); });
}

Refusal GameSession::Check() {
    return Announced(Operation::Check, [&] {
        if (const Refusal busy = Busy(); busy != Refusal::None) {
            return busy;
        }
        return CheckAnswer(game_) ? Refusal::None : Refusal::TilesLocked;
    });
}

Refusal GameSession::StartAttack(MonotonicTime now, std::string date) {
    return Announced(Operation::StartAttack, [&] {
        if (const Refusal busy = Busy(); busy != Refusal::None) {
            return busy;
        }
        if (!game_.attack.startEnabled) {
            return Refusal::Unavailable;
        }
        StartTimeAttack(game_, now, std::move(date));
        countdownLockTold_ = false;
        return Refusal::None;
    });
}

Refusal GameSession::StartDailyAttack(MonotonicTime now, std::string date) {
    return Announced(Operation::StartAttack, [&] {
        if (const Refusal busy = Busy(); busy != Refusal::None) {
            return busy;
        }
        const std::optional<DailyPuzzleSet> puzzles = DailyPuzzles(date);
        if (!game_.attack.startEnabled || !puzzles) {
            return Refusal::Unavailable;
        }
        StartTimeAttack(game_, now, std::move(date), AttackKind::Daily, *puzzles);
        countdownLockTold_ = false;
        return Refusal::None;
    });
}

Refusal GameSession::Next() {
    return Announced(Operation::Next, [&] {
        if (const Refusal busy = Busy(); busy != Refusal::None) {
            return busy;
        }
        // No lock test here, since this is the operation that unlocks the tiles after an attack.
        SkipQuestion(game_);
        return Refusal::None;
    });
}

Refusal GameSession::Hint() {
    return Announced(Operation::Hint, [&] {
        if (const Refusal busy = Busy(); busy != Refusal::None) {
            return busy;
        }
        if (game_.attack.timer1Enabled) {
            return Refusal::AttackRunning;
        }
        if (TilesLocked(game_.attack)) {
            return Refusal::TilesLocked;
        }
        const corvil::Hint hint = ChooseHint(game_.board, history_.PlacedOrder());
        switch (hint.kind) {
            case HintKind::PlaceTile:
                corvil::PlaceTile(game_, hint.tile, hint.slot);
                return Refusal::None;
            case HintKind::SendTileHome:
                corvil::ClearSlot(game_, hint.slot);
                return Refusal::None;
            case HintKind::Solved:
                return Refusal::None;
            case HintKind::NoSolution:
                break;
        }
        return Refusal::Unavailable;
    });
}

Refusal GameSession::Undo() {
    return Announced(Operation::Undo, [&] { return Restore([&] { return history_.Undo(); }); });
}

Refusal GameSession::Redo() {
    return Announced(Operation::Redo, [&] { return Restore([&] { return history_.Redo(); }); });
}

Refusal GameSession::Restore(const std::function<std::optional<SlotTiles>()>& step) {
    if (const Refusal busy = Busy(); busy != Refusal::None) {
        return busy;
    }
    if (TilesLocked(game_.attack)) {
        return Refusal::TilesLocked;
    }
    const std::optional<SlotTiles> tiles = step();
    if (!tiles) {
        return Refusal::Unavailable;
    }
    SetSlotTiles(game_.board, *tiles);
    return Refusal::None;
}

Refusal GameSession::CopyPuzzle() {
    if (const Refusal busy = Busy(); busy != Refusal::None) {
        return busy;
    }
    game_.hooks.copyText(SharedPuzzleText(game_.board));
    Say(std::string(text::kPuzzleCopied) + PuzzleCode(game_.board.puzzle));
    return Refusal::None;
}

Refusal GameSession::PastePuzzle() {
    PuzzleCodeFault fault = PuzzleCodeFault::kNone;
    const Refusal refusal = Announced(Operation::PastePuzzle, [&] {
        if (const Refusal busy = Busy(); busy != Refusal::None) {
            return busy;
        }
        if (game_.attack.timer1Enabled) {
            return Refusal::AttackRunning;
        }
        if (TilesLocked(game_.attack)) {
            return Refusal::TilesLocked;
        }
        const PuzzleCodeReading reading = FindPuzzleCode(game_.hooks.clipboardText());
        if (!reading.puzzle) {
            fault = reading.fault;
            return Refusal::BadCode;
        }
        LayPuzzle(game_.board, *reading.puzzle);
        return Refusal::None;
    });
    if (refusal == Refusal::BadCode) {
        Say(CodeFaultText(fault));
    }
    return refusal;
}

Refusal GameSession::OpenMenu() const {
    return Busy();
}

void GameSession::SetMenuOpen(bool open) {
    // Until the window reports the menu closed, each operation the player starts is refused.
    menuOpen_ = open;
}

void GameSession::Tick(MonotonicTime now) {
    Announced(Operation::Tick, [this, now] {
        if (TimerShouldRun()) {
            TickTimeAttack(game_, now);
        }
        return Refusal::None;
    });
}

Refusal GameSession::MoveTiles(bool indicesValid, const std::function<void()>& move) {
    return Announced(Operation::MoveTiles, [&] {
        if (const Refusal busy = Busy(); busy != Refusal::None) {
            return busy;
        }
        if (!indicesValid) {
            return Refusal::Unavailable;
        }
        if (TilesLocked(game_.attack)) {
            return Refusal::TilesLocked;
        }
        move();
        return Refusal::None;
    });
}

Refusal GameSession::Announced(Operation operation, const std::function<Refusal()>& operate) {
    const Scene before = CurrentScene();
    const std::uint64_t puzzleBefore = game_.board.puzzlesDealt;
    // A tick inside this operation (while a tile is dragged) may deal a new puzzle: it says so
    // itself, and this operation's words then tell what it did to that puzzle.
    std::optional<Scene> enclosingDealt = std::exchange(dealtWithin_, std::nullopt);
    ++operationsRunning_;
    const Refusal refusal = operate();
    --operationsRunning_;
    const std::optional<Scene> dealt = std::exchange(dealtWithin_, std::move(enclosingDealt));
    const Scene after = CurrentScene();
    if (game_.board.puzzlesDealt != historyPuzzle_) {
        history_.Clear();
        historyPuzzle_ = game_.board.puzzlesDealt;
    }
    if (refusal == Refusal::None &&
        (operation == Operation::MoveTiles || operation == Operation::Hint)) {
        // A puzzle dealt during a drag (by a tick) starts empty, and the drop is its first move.
        const bool samePuzzle = game_.board.puzzlesDealt == puzzleBefore;
        history_.Record(samePuzzle ? before.slotTile : SlotTiles{}, after.slotTile);
    }
    // Refusals that a player hears the reason for; having nothing to undo or redo among them.
    const bool history = operation == Operation::Undo || operation == Operation::Redo;
    // The countdown's lock is told once: the keys a player tries in its three seconds beep, and
    // do not drown the countdown's digits in the same words.
    const bool countdownLock =
        refusal == Refusal::TilesLocked && before.lock == TileLock::UntilClockStarts;
    const bool toldAlready = countdownLock && std::exchange(countdownLockTold_, true);
    if (!toldAlready &&
        (refusal == Refusal::None || refusal == Refusal::TilesLocked ||
         refusal == Refusal::AttackRunning || (history && refusal == Refusal::Unavailable))) {
        std::string words = Announcement(operation, dealt.value_or(before), after);
        // The new puzzle's words, when the window has not taken them yet, come first.
        if (dealt && !announcement_.empty() && !words.empty()) {
            words = announcement_ + std::string(text::kListSeparator) + words;
        }
        Say(std::move(words));
    }
    if (operationsRunning_ > 0 && game_.board.puzzlesDealt != puzzleBefore) {
        dealtWithin_ = after;
    }
    return refusal;
}

std::string GameSession::TakeAnnouncement() {
    return std::exchange(announcement_, std::string());
}

void GameSession::Say(std::string words) {
    // A tick with nothing to tell must not wipe out words that the window has yet to take.
    if (!words.empty()) {
        announcement_ = std::move(words);
    }
}

Scene GameSession::CurrentScene() const {
    return SceneOf(game_);
}

bool GameSession::TimerShouldRun() const {
    return game_.attack.timer1Enabled && !messageOpen_;
}

GameView GameSession::View() const {
    return {game_.board, ViewOfAttack(game_.attack), TimerShouldRun(), heldTile_,
            TileLockOf(game_.attack)};
}

}  // namespace corvil
