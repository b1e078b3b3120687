// The game as a window plays it: the one door through which the player's actions reach the
// rules, whether they come from a mouse, the keyboard or a test, and the one view of what the
// window shows after each of them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/board.h"
#include "core/game.h"
#include "core/game_view.h"
#include "core/random_source.h"
#include "core/tile_placement.h"

namespace corvil {

struct GameView {
    const Board& board;  // the texts, the slot records and every tile's corner
    AttackView attack;
    bool timer1Running;           // whether the 100 ms timer should tick now
    std::optional<int> heldTile;  // a tile in a drag follows the pointer, not the board
};

class GameSession {
  public:
    // Lays the board out, takes the best time read at start-up and deals the first puzzle from
    // `random`, which comes seeded.
    GameSession(std::unique_ptr<RandomSource> random, std::int32_t storedBestTime,
                GameHooks hooks = {});
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // A press on a tile, from the press to the release; the drag is the window's.
    void PressTile(int tile, int button, float x, float y, const DragTileHook& dragTile);
    // A tile put into a slot, or a slot's tile sent home, by the same rules as a drop.
    void PlaceTile(int tile, int slot);
    void ClearSlot(int slot);
    // "チェック".
    void Check();
    // "ﾀｲﾑｱﾀｯｸ開始", while the menu item is enabled.
    void StartAttack();
    // One tick of the 100 ms timer, while it should run.
    void Tick();
    // The hidden next button.
    void Next();

    bool TimerShouldRun() const;
    GameView View() const;
    const Game& game() const { return game_; }

  private:
    std::unique_ptr<RandomSource> random_;
    Game game_;
    // No tick is handled while a message waits for the player.
    bool messageOpen_ = false;
    std::optional<int> heldTile_;
};

}  // namespace corvil
