// The game as a window plays it: the one door through which the player's actions reach the
// rules, and the one view of what the window shows after each of them.
#include "core/game_session.h"

#include <string>
#include <utility>

#include "core/answer_check.h"
#include "core/board_layout.h"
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
                         GameHooks hooks)
    : random_(std::move(random)), game_(*random_) {
    game_.hooks = std::move(hooks);
    game_.hooks.showMessage =
        [this, show = std::move(game_.hooks.showMessage)](const std::string& message) {
            messageOpen_ = true;
            show(message);
            messageOpen_ = false;
        };
    SetUpBoard(game_.board, layout::BoardHomes(), layout::BoardSlots());
    game_.board.instructionText = text::kInstruction;
    LoadBestTime(game_.attack, storedBestTime);
    NewQuestion(game_.board, game_.random);
}

void GameSession::PressTile(int tile, int button, float x, float y, const DragTileHook& dragTile) {
    if (!IsTile(tile) || heldTile_) {
        return;
    }
    corvil::PressTile(game_, tile, button, x, y, [this, &dragTile](int held) {
        heldTile_ = held;
        const TileCorner corner = dragTile(held);
        heldTile_.reset();
        return corner;
    });
}

void GameSession::PlaceTile(int tile, int slot) {
    if (IsTile(tile) && IsSlot(slot) && !heldTile_) {
        corvil::PlaceTile(game_, tile, slot);
    }
}

void GameSession::ClearSlot(int slot) {
    if (IsSlot(slot) && !heldTile_) {
        corvil::ClearSlot(game_, slot);
    }
}

void GameSession::Check() {
    CheckAnswer(game_);
}

void GameSession::StartAttack() {
    if (game_.attack.startEnabled) {
        Start(game_);
    }
}

void GameSession::Tick() {
    if (TimerShouldRun()) {
        corvil::Tick(game_);
    }
}

void GameSession::Next() {
    SkipQuestion(game_);
}

bool GameSession::TimerShouldRun() const {
    return game_.attack.timer1Enabled && !messageOpen_;
}

GameView GameSession::View() const {
    return {game_.board, ViewOfAttack(game_.attack), TimerShouldRun(), heldTile_};
}

}  // namespace corvil
