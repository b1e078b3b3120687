// What the window shows of the game: the time attack worked out from its state, and the scene a
// listener knows.
#include "core/game_view.h"

#include "core/accessible_names.h"
#include "core/answer_check.h"
#include "core/game.h"
#include "core/numeric_text.h"
#include "core/texts.h"
#include "core/tile_placement.h"

namespace corvil {

namespace {

// The countdown shows the first digit of 1 + the remaining tenths div 10, except at its very
// start, which shows the whole seconds to go: "3" for 1.1 s, "2" for 1.0 s and "1" for 0.9 s.
std::string CountdownDigit(float ta) {
    const std::int32_t remaining = RoundToInt32(-static_cast<double>(ta));
    if (ta == kCountdownStart) {
        return NumberText(remaining / 10);
    }
    return NumberText(1 + remaining / 10).substr(0, 1);
}

// Seconds with one decimal, with a leading zero below one second: 0.7.
std::string ClockText(float ta) {
    std::string clock = NumberText(ta);
    if (ta < 10) {
        clock.insert(0, "0");
    }
    return FormatTenths(clock);
}

// The score outside an attack, "1問正解", and during one, out of three: "1/3問正解".
std::string ScoreText(std::int32_t count) {
    return NumberText(count) + std::string(text::kCorrectSuffix);
}

std::string AttackScoreText(std::int32_t count) {
    return NumberText(count) + "/" + NumberText(kAttackAnswers) + std::string(text::kCorrectSuffix);
}

}  // namespace

AttackView ViewOfAttack(const TimeAttack& attack) {
    AttackView view;
    // The clock label stands empty until the first attack starts the clock.
    const bool attackUnderWay = !attack.startEnabled;
    if (attack.ta < 0) {
        view.label5Text = CountdownDigit(attack.ta);
        view.label5Colour = kCountdownColour;
    } else if (attack.ta != 0 || attackUnderWay) {
        view.label5Text = ClockText(attack.ta);
    }
    view.label5Visible = attack.clockShown;
    view.label6Text =
        attack.scoreCountsAttack ? AttackScoreText(attack.mCount) : ScoreText(attack.mCount);
    view.mTimeAEnabled = attack.startEnabled;
    view.tCaption = attack.bestTimeKnown ? FormatTenths(NumberText(attack.maxTime))
                                         : std::string(text::kNoBestTimeCaption);
    view.tAccessibleName = BestTimeAccessibleName(attack);
    return view;
}

Scene SceneOf(const Game& game, std::optional<int> cursorSlot) {
    Scene scene;
    const Board& board = game.board;
    for (int s = 0; s < kSlotCount; ++s) {
        scene.slotTile[s] = TileInRecord(board.slotText[s]);
    }
    scene.opText = board.opText;
    scene.resultText = board.resultText;
    scene.solved = JudgeBoard(board);
    const AttackView view = ViewOfAttack(game.attack);
    scene.score = view.label6Text;
    scene.clock = view.label5Text;
    scene.clockShown = view.label5Visible;
    scene.countingDown = game.attack.ta < 0;
    scene.attackRunning = game.attack.timer1Enabled;
    if (game.attack.kind == AttackKind::Daily) {
        scene.dailyDate = game.attack.date;
    }
    scene.lock = TileLockOf(game.attack);
    scene.cursorSlot = cursorSlot;
    return scene;
}

}  // namespace corvil
