// The game as a window plays it: the one door through which the player's operations reach the
// rules, whether the input layer, a window or a test starts them, and the one view of what the
// window shows after each of them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/announcement.h"
#include "core/board.h"
#include "core/game.h"
#include "core/game_view.h"
#include "core/move_history.h"
#include "core/puzzle.h"
#include "core/random_source.h"
#include "core/refusal.h"
#include "core/tile_placement.h"
#include "core/time_attack.h"

namespace corvil {

class GameSession {
  public:
    // Lays the board out, takes the best time read at start-up and deals the first puzzle:
    // `firstPuzzle` when given, else one from `random`, which comes seeded.
    GameSession(std::unique_ptr<RandomSource> random, std::int32_t storedBestTime,
                GameHooks hooks = {}, const std::optional<Puzzle>& firstPuzzle = std::nullopt);
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Every operation the player starts answers why it did nothing, or Refusal::None.

    // A press on a tile, from the press to the release; the drag is the window's.
    Refusal PressTile(int tile, int button, float x, float y, const DragTileHook& dragTile);
    // A tile put into a slot, or a slot's tile sent home, by the same rules as a drop.
    Refusal PlaceTile(int tile, int slot);
    Refusal ClearSlot(int slot);
    // "チェック"; refused, as the tiles are, during an attack's countdown.
    Refusal Check();
    // "ﾀｲﾑｱﾀｯｸ開始" at `now`, on the local calendar date `date` ("YYYY-MM-DD"), while the menu
    // item is enabled.
    Refusal StartAttack(MonotonicTime now, std::string date = {});
    // "今日のﾀｲﾑｱﾀｯｸ": the same attack on the day's three puzzles of `date`, the date at its
    // start; refused, as Unavailable, for a text that is no date.
    Refusal StartDailyAttack(MonotonicTime now, std::string date);
    // The hidden next button.
    Refusal Next();
    // One more tile into its slot, or one placed tile home, while no attack runs.
    Refusal Hint();
    // The last tile move of the puzzle on screen taken back, and made again.
    Refusal Undo();
    Refusal Redo();
    // The puzzle on screen to the clipboard, as its code and its equations; at any time.
    Refusal CopyPuzzle();
    // Deals the puzzle of the first code on the clipboard, while no attack runs and the tiles
    // are free; a bad code leaves the board as it is and says why.
    Refusal PastePuzzle();
    // Whether the popup menu may open now; the window tells when it opens and closes.
    Refusal OpenMenu() const;
    void SetMenuOpen(bool open);

    // A tick of the 100 ms timer at `now`, while it should run. It goes on while a tile is held
    // and while the menu is open.
    void Tick(MonotonicTime now);

    // The one rule against operations cutting into one another: while a tile is held in a drag,
    // while a message waits and while the menu is open, every operation the player starts is
    // refused, for that reason.
    Refusal Busy() const;

    // The words for what the last operations changed, for a screen reader: each operation, the
    // clock's tick among them, leaves its own in place of any not yet taken. Taking them empties
    // them.
    std::string TakeAnnouncement();
    // Leaves words to be said, as an operation does; empty words leave the last ones.
    void Say(std::string words);
    // The scene as a listener knows it now.
    Scene CurrentScene() const;

    bool TimerShouldRun() const;
    GameView View() const;
    const Game& game() const { return game_; }

  private:
    // Runs an operation, keeps the words for what it changed and the history of the tile moves.
    // A refused one says nothing, except why the tiles stay locked, why there is no hint during
    // an attack, and that there is nothing to undo or redo.
    Refusal Announced(Operation operation, const std::function<Refusal()>& operate);
    // A move of tiles, if nothing is busy, the indices are the board's and the tiles are free.
    Refusal MoveTiles(bool indicesValid, const std::function<void()>& move);
    // Puts the tiles where a step back or forth in the history leaves them.
    Refusal Restore(const std::function<std::optional<SlotTiles>()>& step);

    std::unique_ptr<RandomSource> random_;
    Game game_;
    // No tick is handled while a message waits for the player.
    bool messageOpen_ = false;
    bool menuOpen_ = false;
    std::optional<int> heldTile_;
    // The moves of the puzzle dealt as the `puzzlesDealt`-th.
    MoveHistory history_;
    std::uint64_t historyPuzzle_ = 0;
    std::string announcement_;
    // Whether the lock of the current countdown has been told a listener.
    bool countdownLockTold_ = false;
    // The scene just after an operation dealt a new puzzle, for the operation it ran within.
    std::optional<Scene> dealtWithin_;
    int operationsRunning_ = 0;
};

}  // namespace corvil
