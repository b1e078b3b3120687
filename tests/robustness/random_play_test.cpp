// Random play against the board's invariants: thousands of press, drop, tick, check and start
// sequences from one seed, with the board checked after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "core/answer_check.h"
#include "core/attack_steps.h"
#include "core/board.h"
#include "core/board_layout.h"
#include "core/game.h"
#include "core/texts.h"
#include "core/tile_placement.h"
#include "core/time_attack.h"
#include "tests/core/test_support.h"

namespace corvil {
namespace {

using namespace testing_support;

// Each sequence starts a fresh game, so a full run takes 5000 x 50 = 250,000 steps, while a
// reported problem lies at most 50 steps from its game's start.
constexpr int kSequences = 5000;
constexpr int kStepsPerSequence = 50;

// Every run plays the same moves, so that CI decides on the code alone; CORVIL_RANDOM_SEED plays
// others (scripts/explore draws a new seed each time).
constexpr std::uint64_t kSeed = 20240617;

// An unset or empty variable falls back to kSeed. Base 0 lets the variable hold decimal, 0x
// hexadecimal or 0-prefixed octal, and text that is no number gives seed 0 without an error.
std::uint64_t ChooseSeed() {
    if (const char* given = std::getenv("CORVIL_RANDOM_SEED"); given != nullptr && *given) {
        return std::strtoull(given, nullptr, 0);
    }
    return kSeed;
}

// The slot of the window's layout holding a point: left and top edges inclusive.
std::optional<int> SlotHolding(float px, float py) {
    // Works from the layout constants rather than the board under test, so that the expected slot
    // doesn't depend on the values being checked. Where two slots share an edge, the half-open
    // ranges give the point to the slot that begins there.
    for (int s = 0; s < kSlotCount; ++s) {
        const TwipPoint corner = layout::kSlotCorners[s];
        if (px >= corner.x && px < corner.x + layout::kSlotWidth && py >= corner.y &&
            py < corner.y + layout::kSlotHeight) {
            return s;
        }
    }
    return std::nullopt;
}

// Whether the tile stands on the corner of slot s as the layout places it.
bool OnLayoutSlot(const Board& board, int tile, int s) {
    // Exact float comparison is intended: a tile that has landed must have been set to the corner
    // itself, not left near it.
    return board.tileLeft[tile] == static_cast<float>(layout::kSlotCorners[s].x) &&
           board.tileTop[tile] == static_cast<float>(layout::kSlotCorners[s].y);
}

// Whether the tile stands at its home as the layout places it.
bool OnLayoutHome(const Board& board, int tile) {
    return board.tileLeft[tile] == static_cast<float>(layout::TileHomeCorner(tile).x) &&
           board.tileTop[tile] == static_cast<float>(layout::TileHomeCorner(tile).y);
}

// A digit for each slot that makes all five equations hold, by trying equation after equation.
bool Solve(const Board& board, int equation, std::array<bool, kTileCount>& used,
           std::array<int, kSlotCount>& digits) {
    // Both operands of each equation now have a digit, so the recursion ends with `digits`
    // complete.
    if (equation == kEquationCount) {
        return true;
    }
    // Any operator text other than kPlus is treated as minus.
    const bool plus = board.opText[equation] == text::kPlus;
    const int result = std::stoi(board.resultText[equation]);
    for (int left = 0; left < kTileCount; ++left) {
        // The left digit fixes the right one. With plus and a result of 7, left 3 needs right 4;
        // with minus and a result of 3, left 5 needs right 2.
        const int right = plus ? result - left : left - result;
        // A digit is one tile and can stand in one slot, so equal operands and digits taken by
        // earlier equations are skipped along with values outside the tiles' range.
        if (right < 0 || right >= kTileCount || left == right || used[left] || used[right]) {
            continue;
        }
        used[left] = used[right] = true;
        digits[equation] = left;
        // The left operand of equation e sits in slot e and its right operand in slot e +
        // kEquationCount.
        digits[equation + kEquationCount] = right;
        if (Solve(board, equation + 1, used, digits)) {
            return true;
        }
        // The later equations could not be met with this pair, so both digits are released before
        // the next left digit is tried. The entries in `digits` may stay, as the next pair
        // overwrites them.
        used[left] = used[right] = false;
    }
    return false;
}

// How often the rarer paths came up, so that a run that never reached them fails.
struct Tally {
    int accepted = 0;       // boards accepted by the check
    int attacksWon = 0;     // third correct answer of an attack
    int timeOuts = 0;       // the clock reaching its limit
    int lockedPresses = 0;  // left presses while the tiles were locked
    // Counted in Landed, so it covers placements without a drag as well as drops, but not the
    // presses by which Check solves a puzzle.
    int droppedInSlot = 0;
};

class RandomPlay {
  public:
    // The XOR gives the puzzles a different seed from the moves, while both still follow from one
    // number and can be repeated.
    RandomPlay(std::uint64_t seed, Tally& tally)
        : rng_(seed), puzzles_(seed ^ 0x5eed), game_(puzzles_), tally_(tally) {
        // The two outcomes are told apart by the text alone: any message other than kTimeUp counts
        // as a won attack.
        game_.hooks.showMessage = [this](const std::string& message) {
            if (message == text::kTimeUp) {
                ++tally_.timeOuts;
            } else {
                ++tally_.attacksWon;
            }
        };
        SetUpBoard(game_.board, LayoutHomes(), LayoutSlots());
        NewQuestion(game_.board, puzzles_);
    }

    // One random step; returns what went wrong, if anything.
    std::optional<std::string> Step() {
        const int choice = Uniform(0, 99);
        std::optional<std::string> problem;
        if (choice < 35) {
            problem = Press();
        } else if (choice < 45) {
            problem = PlaceOrClear();
        } else if (choice < 65) {
            Ticks();
        } else if (choice < 80) {
            problem = Check();
        } else if (choice < 90) {
            Log("start");
            StartTimeAttack(game_, Now());
        } else if (choice < 95) {
            Log("new question");
            NewQuestion(game_.board, puzzles_);
        } else {
            Log("skip");
            SkipQuestion(game_);
        }
        if (!problem) {
            if (const ::testing::AssertionResult consistent = BoardIsConsistent(game_.board);
                !consistent) {
                problem = consistent.message();
            }
        }
        const TimeAttack& attack = game_.attack;
        if (!problem && attack.timer1Enabled && !attack.st.empty()) {
            problem = "the clock runs while the tiles are locked";
        }
        if (!problem && attack.ta > static_cast<float>(kTimeLimit)) {
            problem = "the clock passed its limit: " + std::to_string(attack.ta);
        }
        return problem;
    }

    std::string History() const {
        std::string history;
        for (const std::string& entry : log_) {
            history += "\n  " + entry;
        }
        return history;
    }

  private:
    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    float Real(float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(rng_);
    }

    void Log(const std::string& entry) {
        log_.push_back(entry);
        // The oldest entry goes first, which leaves the last 12 for the failure message.
        if (log_.size() > 12) {
            log_.pop_front();
        }
    }

    // What the player's drag ends on: inside a slot, on a slot's edges, anywhere, or nowhere new.
    TileCorner DragEnd(int tile, float x, float y) {
        // Out of ten draws, five end inside a slot, two on its edges, two anywhere and one where
        // the tile already stands.
        const int kind = Uniform(0, 9);
        const int s = Uniform(0, kSlotCount - 1);
        const auto left = static_cast<float>(layout::kSlotCorners[s].x);
        const auto top = static_cast<float>(layout::kSlotCorners[s].y);
        if (kind < 5) {
            // The slot is chosen for the grabbed point, but a drag returns the tile's corner, so
            // the grab offset is subtracted. With a slot edge at 1000, a draw of 200 and x = 50,
            // the corner is 1150 and the grabbed point 1200.
            return {left + Real(0, layout::kSlotWidth) - x, top + Real(0, layout::kSlotHeight) - y};
        }
        if (kind < 7) {
            // The grabbed point exactly on an edge: left and top belong to the slot, right and
            // bottom do not.
            const float edgeX = left + (Uniform(0, 1) ? 0 : layout::kSlotWidth);
            const float edgeY = top + (Uniform(0, 1) ? 0 : layout::kSlotHeight);
            return {edgeX - x, edgeY - y};
        }
        if (kind < 9) {
            return {Real(-1000, 6000), Real(-1000, 3000)};
        }
        return {game_.board.tileLeft[tile], game_.board.tileTop[tile]};
    }

    std::optional<std::string> Press() {
        const int tile = Uniform(0, kTileCount - 1);
        const int buttons[] = {kLeftButton, kLeftButton, kLeftButton, kRightButton, kMiddleButton};
        const int button = buttons[Uniform(0, 4)];
        const float x = Real(0, layout::kTileSize);
        const float y = Real(0, layout::kTileSize);
        const bool locked = TilesLocked(game_.attack);  // in a countdown too
        const Board before = game_.board;
        int drags = 0;
        TileCorner end{};
        std::optional<std::string> problem;
        PressTile(game_, tile, button, x, y, [&](int dragged) {
            ++drags;
            if (dragged != tile) {
                problem = "the drag moved another tile";
            }
            for (int s = 0; s < kSlotCount && !problem; ++s) {
                if (AtSlotCorner(game_.board, tile, s) && !game_.board.slotText[s].empty()) {
                    problem = "the held tile's slot still holds its record";
                }
            }
            // The clock goes on while the tile is held.
            if (Uniform(0, 3) == 0) {
                Ticks();
            }
            end = DragEnd(tile, x, y);
            return end;
        });
        std::ostringstream entry;
        entry << "press tile " << tile << " button " << button << " at (" << x << ", " << y << ")";
        if (drags == 1) {
            entry << " dropped with corner (" << end.left << ", " << end.top << ")";
        }
        Log(entry.str());
        if (problem) {
            return problem;
        }
        tally_.lockedPresses += button == kLeftButton && locked ? 1 : 0;
        if (button != kLeftButton || locked) {
            if (drags != 0) {
                return "a press that cannot move a tile started a drag";
            }
            if (game_.board.tileLeft != before.tileLeft || game_.board.tileTop != before.tileTop ||
                game_.board.slotText != before.slotText) {
                return "a press that cannot move a tile changed the board";
            }
            return std::nullopt;
        }
        if (drags != 1) {
            return "a left press dragged " + std::to_string(drags) + " times";
        }
        return Landed(tile, SlotHolding(end.left + x, end.top + y), before);
    }

    // A tile put into a slot or a slot emptied without a drag, as the keyboard and clicks do.
    std::optional<std::string> PlaceOrClear() {
        const int tile = Uniform(0, kTileCount - 1);
        const int slot = Uniform(0, kSlotCount - 1);
        const bool locked = TilesLocked(game_.attack);  // in a countdown too
        const Board before = game_.board;
        const bool place = Uniform(0, 2) != 0;
        std::optional<int> cleared;
        if (place) {
            Log("place tile " + std::to_string(tile) + " in slot " + std::to_string(slot));
            PlaceTile(game_, tile, slot);
        } else {
            Log("clear slot " + std::to_string(slot));
            if (!before.slotText[slot].empty()) {
                cleared = std::stoi(before.slotText[slot]);
            }
            ClearSlot(game_, slot);
        }
        if (locked) {
            if (game_.board.tileLeft != before.tileLeft || game_.board.tileTop != before.tileTop ||
                game_.board.slotText != before.slotText) {
                return "a placement while the tiles are locked changed the board";
            }
            return std::nullopt;
        }
        if (place) {
            return Landed(tile, slot, before);
        }
        if (cleared && !OnLayoutHome(game_.board, *cleared)) {
            return "the tile of a cleared slot did not go home";
        }
        if (!game_.board.slotText[slot].empty()) {
            return "a cleared slot still holds a record";
        }
        return std::nullopt;
    }

    // Where a moved tile must stand: in `slot`, with the tile it displaced at home, or at home.
    std::optional<std::string> Landed(int tile, std::optional<int> slot, const Board& before) {
        const Board& board = game_.board;
        if (!slot) {
            return OnLayoutHome(board, tile)
                       ? std::nullopt
                       : std::optional<std::string>(
                             "a tile dropped outside every slot did not go home");
        }
        // Position and record must agree: tile 4 in a slot means the tile on that slot's corner
        // and the text "4" in its record.
        if (!OnLayoutSlot(board, tile, *slot) || board.slotText[*slot] != std::to_string(tile)) {
            return "the tile did not land in slot " + std::to_string(*slot);
        }
        // Taken from the board before the move, since the record now names the new tile. If the
        // slot held "7" and tile 4 lands there, 7 must be home; if tile 7 itself lands there
        // again, nothing was displaced.
        const std::string& displaced = before.slotText[*slot];
        if (!displaced.empty() && std::stoi(displaced) != tile &&
            !OnLayoutHome(board, std::stoi(displaced))) {
            return "the displaced tile " + displaced + " did not go home";
        }
        ++tally_.droppedInSlot;
        return std::nullopt;
    }

    void Ticks() {
        TimeAttack& attack = game_.attack;
        int count = Uniform(0, 3) == 0 ? Uniform(1, 40) : 1;
        if (attack.timer1Enabled && attack.ta >= 0 && Uniform(0, 9) == 0) {
            // Fast forward to a reading the clock reaches anyway, near its limit.
            const int from = std::max(static_cast<int>(attack.ta), kTimeLimit - 50);
            attack.ta = static_cast<float>(Uniform(from, kTimeLimit - 1));
            // The clock that the ticks read moves with it.
            TestClock() = attack.startedAt + kTenth * (static_cast<int>(attack.ta) + 30);
            count = Uniform(1, 40);
        }
        Log("tick x" + std::to_string(count) + " from " + std::to_string(attack.ta));
        for (int i = 0; i < count && attack.timer1Enabled; ++i) {
            TickTimeAttack(game_, NextTick());
        }
    }

    std::optional<std::string> Check() {
        // Often the player has really solved it, dropping each tile into its slot.
        if (Uniform(0, 2) == 0) {
            std::array<bool, kTileCount> used{};
            std::array<int, kSlotCount> digits{};
            if (!Solve(game_.board, 0, used, digits)) {
                return "a dealt puzzle has no solution";
            }
            for (int s = 0; s < kSlotCount; ++s) {
                const Board& board = game_.board;
                PressTile(game_, digits[s], kLeftButton, 1, 1, [&](int) {
                    return TileCorner{board.slotLeft[s], board.slotTop[s]};
                });
            }
            Log("solve");
        }
        const bool solved = JudgeBoard(game_.board);
        const std::int32_t count = game_.attack.mCount;
        const Board before = game_.board;
        const bool countingDown = CountingDown(game_.attack);
        if (CheckAnswer(game_) == countingDown) {
            return "a check in the countdown was judged, or one outside it was not";
        }
        Log(std::string("check, ") + (solved ? "solved" : "not solved") +
            (countingDown ? ", in the countdown" : ""));
        // No board counts in the countdown, however it was solved.
        if (!solved || countingDown) {
            if (game_.attack.mCount != count || game_.board.tileLeft != before.tileLeft ||
                game_.board.slotText != before.slotText) {
                return "a rejected board changed the game";
            }
            return std::nullopt;
        }
        for (int d = 0; d < kTileCount; ++d) {
            if (!AtHome(game_.board, d)) {
                return "an accepted board did not deal a new puzzle";
            }
        }
        if (game_.attack.mCount != count + 1 && game_.attack.mCount != 0) {
            return "an accepted board was not counted";
        }
        ++tally_.accepted;
        return std::nullopt;
    }

    // The order of these members matters: they are initialized as declared, and game_ is built
    // with puzzles_, which must therefore come before it. tally_ refers to the caller's object,
    // which collects the counts of all sequences and must outlive this one.
    std::mt19937_64 rng_;
    DefaultRandom puzzles_;
    Game game_;
    Tally& tally_;
    std::deque<std::string> log_;
};

// One generator seeds the sequences in turn, so the printed seed repeats the whole run. The first
// problem ends the test with the seed, sequence, step and recent history; the tallies are tested
// only once all sequences have passed.
TEST(RandomPlay, KeepsTheBoardConsistentAfterEveryStep) {
    const std::uint64_t seed = ChooseSeed();
    std::cout << "random play seed: " << seed << " (set CORVIL_RANDOM_SEED to repeat it)\n";
    RecordProperty("seed", std::to_string(seed));
    std::mt19937_64 seeds(seed);
    Tally tally;
    for (int sequence = 0; sequence < kSequences; ++sequence) {
        RandomPlay play(seeds(), tally);
        for (int step = 0; step < kStepsPerSequence; ++step) {
            if (const std::optional<std::string> problem = play.Step()) {
                FAIL() << *problem << "\n  seed " << seed << ", sequence " << sequence << ", step "
                       << step << "; the last steps:" << play.History();
            }
        }
    }
    std::cout << tally.accepted << " boards accepted, " << tally.attacksWon << " attacks won, "
              << tally.timeOuts << " time-outs, " << tally.lockedPresses << " locked presses, "
              << tally.droppedInSlot << " tiles dropped into slots\n";
    EXPECT_GT(tally.accepted, 0);
    EXPECT_GT(tally.attacksWon, 0);
    EXPECT_GT(tally.timeOuts, 0);
    EXPECT_GT(tally.lockedPresses, 0);
    EXPECT_GT(tally.droppedInSlot, 0);
}

}  // namespace
}  // namespace corvil
