// Tests of what each press and key means, without a window: the slot cursor, choosing a tile by a
// click, a finger's hold, and the one rule that keeps an operation from cutting into another.
#include "core/board_input.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/board_layout.h"
#include "core/game_session.h"
#include "core/slot_navigation.h"
#include "core/texts.h"
#include "tests/core/test_support.h"

namespace corvil {
namespace {

using namespace testing_support;

constexpr int E = kEmpty;
constexpr float kInsideTile = 60;  // twips from the corner of a tile's drawing area
constexpr float kBorder = -30;  // the 2-pixel border around the drawing area, at 15 twips a pixel

// A session whose every puzzle is the all-"＋" one, solved by tile s in slot s; its messages
// run `duringMessage`, as a window's modal loop would deliver other events.
class InputTest : public ::testing::Test {
  public:
    // Hooks() runs here while the fixture is still being constructed; the hook it returns keeps
    // `this` and uses the members only when a message is shown.
    InputTest() : session(std::make_unique<SequenceRandom>(SequenceRandom{0.0}), 0, Hooks()) {}

    // The message is recorded first, then `duringMessage` runs inside the hook, so whatever it
    // calls reaches the session before the operation that showed the message has returned.
    GameHooks Hooks() {
        GameHooks hooks;
        hooks.showMessage = [this](const std::string& message) {
            messages.push_back(message);
            if (duringMessage) {
                duringMessage();
            }
        };
        return hooks;
    }

    const Board& board() const { return session.game().board; }
    BoardInput& input() { return boardInput; }
    InputView view() { return boardInput.View(); }

    // Places tiles through the session, one at a time, so the usual rules apply. Slots marked E
    // are skipped, not cleared: a tile already standing there stays.
    void Place(const Arrangement& arrangement) {
        for (int s = 0; s < kSlotCount; ++s) {
            if (arrangement[s] != E) {
                session.PlaceTile(arrangement[s], s);
            }
        }
    }

    // A press somewhere other than on a tile, at a point of the client area in twips.
    InputOutcome PressOn(PressTarget target, float x, float y, int button = kLeftButton,
                         bool byFinger = false) {
        // The tile number 0 is only a filler, and the drag function is empty, so this helper must
        // not be used with PressTarget::Tile.
        return input().PressAt({target, 0, button, x, y, byFinger}, {});
    }
    InputOutcome ClickSlot(int s) {
        // Slots and labels share the target Control, so the point decides which slot is meant: 30
        // twips in from the slot's corner on both axes.
        return PressOn(PressTarget::Control, board().slotLeft[s] + 30, board().slotTop[s] + 30);
    }

    // A press on a tile that the window ends as `outcome`; a moved tile is let go with its
    // corner at `corner`, by default its own.
    InputOutcome PressTile(int tile, DragOutcome outcome, std::optional<TileCorner> corner = {},
                           float x = kInsideTile, float y = kInsideTile, bool byFinger = false,
                           std::function<void()> duringDrag = {}) {
        // Cleared before each press, so `dragged` tells whether the latest press on a tile got as
        // far as a drag.
        dragged = false;
        return input().PressAt(
            {PressTarget::Tile, tile, kLeftButton, x, y, byFinger}, [&, this](int held) {
                // Runs inside PressAt, while the tile is held. `duringDrag` comes before the
                // corner is worked out, so the default corner is the tile's position after
                // whatever happened during the drag.
                dragged = true;
                if (duringDrag) {
                    duringDrag();
                }
                return TileDrag{outcome, corner.value_or(TileCorner{board().tileLeft[held],
                                                                    board().tileTop[held]})};
            });
    }
    InputOutcome ClickTile(int tile) { return PressTile(tile, DragOutcome::Clicked); }

    TileCorner SlotCorner(int s) const { return {board().slotLeft[s], board().slotTop[s]}; }

    void TimeOut() {
        session.StartAttack(Now());
        for (int tick = 0; tick < 30 + kTimeLimit; ++tick) {
            session.Tick(NextTick());
        }
        ASSERT_EQ(session.game().attack.st, text::kTimeOver);
    }

    std::vector<std::string> messages;
    std::function<void()> duringMessage;
    bool dragged = false;
    GameSession session;
    BoardInput boardInput{session};
};

TEST(SlotInDirection, TheCursorMovesOverTheSlotsAsTheyStandOnTheScreen) {
    // Top row, left to right: 0 5 1 6 3 8; bottom row: 2 7 4 9.
    const struct {
        Direction direction;
        // At the edge of the layout the cursor stays put, as Left from slot 0 gives 0. Up and Down
        // need not undo each other: Down from 3 leads to 9, but Up from 9 leads to 6.
        std::array<int, kSlotCount> from;  // where the cursor goes from slot 0, 1, ... 9
    } cases[] = {
        {Direction::Left, {0, 5, 2, 6, 7, 0, 1, 2, 3, 4}},
        {Direction::Right, {5, 6, 7, 8, 9, 1, 3, 4, 8, 9}},
        {Direction::Up, {0, 1, 0, 3, 1, 5, 6, 5, 8, 6}},
        {Direction::Down, {2, 4, 2, 9, 4, 7, 9, 7, 9, 9}},
    };
    for (const auto& c : cases) {
        for (int s = 0; s < kSlotCount; ++s) {
            EXPECT_EQ(SlotInDirection(s, c.direction), c.from[s])
                << "from slot " << s << ", direction " << static_cast<int>(c.direction);
        }
    }
}

TEST_F(InputTest, TheFirstArrowKeyShowsTheCursorWhereItStandsAndTheNextOnesMoveIt) {
    EXPECT_FALSE(view().cursorShown);
    EXPECT_FALSE(view().focus);
    input().Key(GameKey::Right);
    EXPECT_TRUE(view().cursorShown);
    EXPECT_EQ(view().cursorSlot, 0);
    EXPECT_EQ(view().focus, (FocusTarget{FocusTarget::Kind::Slot, 0}));
    // This second Right moves the cursor from slot 0 to 5, and Down then takes it from 5 to 7.
    input().Key(GameKey::Right);
    input().Key(GameKey::Down);
    EXPECT_EQ(view().cursorSlot, 7);
    EXPECT_EQ(view().focus, (FocusTarget{FocusTarget::Kind::Slot, 7}));
    // A press hides it; the next arrow key shows it again where it stood.
    PressOn(PressTarget::Window, 2250, 600, kRightButton);
    EXPECT_FALSE(view().cursorShown);
    EXPECT_FALSE(view().focus);
    input().Key(GameKey::Left);
    EXPECT_TRUE(view().cursorShown);
    // Had the key moved the cursor as well as shown it, Left from slot 7 would have given 2.
    EXPECT_EQ(view().cursorSlot, 7);
}

TEST_F(InputTest, DigitsFillTheCursorsSlotClearEmptiesItAndCheckJudges) {
    input().Key(GameKey::Digit7);  // a digit shows the cursor too
    EXPECT_TRUE(view().cursorShown);
    EXPECT_EQ(board().slotText[0], "7");
    // The slot already holds 7, so this digit replaces it and sends tile 7 home.
    input().Key(GameKey::Digit4);
    EXPECT_EQ(board().slotText[0], "4");
    EXPECT_TRUE(AtHome(board(), 7));
    input().Key(GameKey::Clear);
    EXPECT_EQ(board().slotText[0], "");
    EXPECT_TRUE(AtHome(board(), 4));

    // Slot 0 was emptied just above and is skipped here. It counts as 0 while tile 0 is at home,
    // so 0+5=5 holds and the board is a solution.
    Place({E, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    const InputOutcome check = input().Key(GameKey::Check);
    EXPECT_EQ(check.refusal, Refusal::None);
    EXPECT_EQ(session.game().attack.mCount, 1);
    // All tiles are home again because the accepted board was replaced by a new puzzle.
    for (int d = 0; d < kTileCount; ++d) {
        EXPECT_TRUE(AtHome(board(), d));
    }
}

TEST_F(InputTest, AClickChoosesATileAndTheNextClickPutsItOrLetsItGo) {
    ClickTile(4);
    EXPECT_EQ(view().chosenTile, 4);
    EXPECT_EQ(view().focus, (FocusTarget{FocusTarget::Kind::Tile, 4}));
    ClickSlot(2);
    EXPECT_EQ(board().slotText[2], "4");
    EXPECT_FALSE(view().chosenTile);

    // Onto a tile standing in a slot: the chosen one takes its place, the other goes home.
    ClickTile(9);
    ClickTile(4);
    EXPECT_EQ(board().slotText[2], "9");
    EXPECT_TRUE(AtHome(board(), 4));

    const struct {
        const char* what;
        std::function<InputOutcome()> letGo;
        bool handled;
    } cancels[] = {
        {"a second click on it", [&] { return ClickTile(3); }, true},
        {"Escape", [&] { return input().Key(GameKey::Cancel); }, true},
        {"a click between the controls", [&] { return PressOn(PressTarget::Window, 2250, 600); },
         true},
        {"a click on a label", [&] { return PressOn(PressTarget::Control, 2250, 60); }, true},
        {"a press on the clock", [&] { return PressOn(PressTarget::Clock, 3800, 1500); }, true},
        // The button clicks by itself.
        {"a click on a button", [&] { return PressOn(PressTarget::Button, 3600, 1500); }, false},
        {"a moved tile", [&] { return PressTile(6, DragOutcome::Moved); }, true},
        // The board changes under the choice.
        {"a hint", [&] { return input().Key(GameKey::Hint); }, true},
        {"undo", [&] { return input().Key(GameKey::Undo); }, true},
        {"redo", [&] { return input().Key(GameKey::Redo); }, true},
    };
    for (const auto& c : cancels) {
        SCOPED_TRACE(c.what);
        ClickTile(3);
        ASSERT_EQ(view().chosenTile, 3);
        EXPECT_EQ(c.letGo().handled, c.handled);
        EXPECT_FALSE(view().chosenTile);
        ClickSlot(1);
        EXPECT_EQ(board().slotText[1], "");
    }
    // Escape with nothing chosen is not the game's.
    EXPECT_FALSE(input().Key(GameKey::Cancel).handled);
}

TEST_F(InputTest, RightPressesOpenTheMenuOnTheWindowTheClockAndATileOnly) {
    const struct {
        const char* where;
        PressTarget target;
        int button;
        std::optional<MenuPlace> menu;
    } cases[] = {
        {"window, right", PressTarget::Window, kRightButton, MenuPlace::Pointer},
        {"clock, right", PressTarget::Clock, kRightButton, MenuPlace::Pointer},
        {"tile, right", PressTarget::Tile, kRightButton, MenuPlace::Pointer},
        {"window, left", PressTarget::Window, kLeftButton, std::nullopt},
        {"clock, middle", PressTarget::Clock, kMiddleButton, std::nullopt},
        {"label or slot frame, right", PressTarget::Control, kRightButton, std::nullopt},
        {"button, right", PressTarget::Button, kRightButton, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const Board before = board();
        // Tile number 4 goes along with every target and matters only for the press on a tile. The
        // drag function reports a failure if called, because none of these presses may lift a
        // tile.
        const InputOutcome outcome =
            input().PressAt({c.target, 4, c.button, 10, 10, false}, [](int) -> TileDrag {
                ADD_FAILURE() << "a drag began";
                return {};
            });
        EXPECT_EQ(outcome.openMenu, c.menu);
        EXPECT_TRUE(SameBoard(board(), before));
    }
}

TEST_F(InputTest, AFingerHeldStillWhereARightPressOpensTheMenuOpensItThere) {
    const struct {
        const char* what;
        std::function<InputOutcome()> press;
        int lastedMs;
        bool liftedFirst;
        // Whether the press asks the window to time the hold. Where it does not, a later
        // HoldLasted must open nothing, however long it lasted.
        bool watched;
        bool opens;
    } cases[] = {
        {"on the window", [&] { return PressOn(PressTarget::Window, 2250, 600, 1, true); },
         kTouchHoldMs, false, true, true},
        {"on the clock", [&] { return PressOn(PressTarget::Clock, 3800, 1500, 1, true); },
         kTouchHoldMs, false, true, true},
        {"not long enough", [&] { return PressOn(PressTarget::Clock, 3800, 1500, 1, true); },
         kTouchHoldMs - 1, false, true, false},
        {"lifted or moved first", [&] { return PressOn(PressTarget::Window, 2250, 600, 1, true); },
         kTouchHoldMs, true, true, false},
        {"a mouse's press", [&] { return PressOn(PressTarget::Window, 2250, 600); }, kTouchHoldMs,
         false, false, false},
        {"on a label", [&] { return PressOn(PressTarget::Control, 2250, 60, 1, true); },
         kTouchHoldMs, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.press().watchHold, c.watched);
        // Ending the hold before its time is reported cancels it, although the duration passed
        // below is long enough.
        if (c.liftedFirst) {
            input().EndHold();
        }
        // The limit is inclusive: exactly kTouchHoldMs opens the menu, one millisecond less does
        // not.
        EXPECT_EQ(input().HoldLasted(c.lastedMs).openMenu.has_value(), c.opens);
    }
    // A finger's drag that the hold ends opens it where the press came down.
    EXPECT_EQ(PressTile(2, DragOutcome::Held, {}, kInsideTile, kInsideTile, true).openMenu,
              MenuPlace::Press);
    // A drag that ends as Held is not a drop, so the tile stays where it was.
    EXPECT_TRUE(AtHome(board(), 2));
}

// The faults that the input rules once let through, each as a player met it.

TEST_F(InputTest, EnterDuringADragChecksNothing) {
    Place(kIdentity);
    // Tile 0 lifted out of the solved board: its empty slot would read as 0 and pass.
    InputOutcome duringDrag;
    // The tile is dropped back onto its own slot, so the board is solved again afterwards, and
    // only the moment of the key press differs between this check and the later one.
    PressTile(0, DragOutcome::Moved, SlotCorner(0), kInsideTile, kInsideTile, false,
              [&] { duringDrag = input().Key(GameKey::Check); });
    EXPECT_EQ(duringDrag.refusal, Refusal::TileHeld);
    EXPECT_EQ(session.game().attack.mCount, 0);
    EXPECT_EQ(board().slotText[0], "0");
    // The hold ended when PressTile returned, so the same key now runs and the solved board is
    // counted.
    EXPECT_EQ(input().Key(GameKey::Check).refusal, Refusal::None);
    EXPECT_EQ(session.game().attack.mCount, 1);
}

TEST_F(InputTest, AFingerHeldOnTheClockOpensNoMenuOverAMessage) {
    session.StartAttack(Now());
    for (int tick = 0; tick < 30 + kTimeLimit - 1; ++tick) {
        session.Tick(NextTick());
    }
    ASSERT_TRUE(PressOn(PressTarget::Clock, 3800, 1500, kLeftButton, true).watchHold);
    InputOutcome held;
    duringMessage = [&] { held = input().HoldLasted(kTouchHoldMs); };
    session.Tick(NextTick());  // "時間切れです"
    ASSERT_EQ(messages, std::vector<std::string>{std::string(text::kTimeUp)});
    EXPECT_EQ(held.refusal, Refusal::MessageWaiting);
    EXPECT_FALSE(held.openMenu);
    // That hold is over: the finger must come down again.
    EXPECT_FALSE(input().HoldLasted(kTouchHoldMs).openMenu);
}

TEST_F(InputTest, AFingerHeldOnALockedTileOpensTheMenu) {
    TimeOut();
    const Board before = board();
    const InputOutcome press =
        PressTile(5, DragOutcome::Moved, SlotCorner(5), kInsideTile, kInsideTile, true);
    // The press was prepared to end as a move, but the lock is met before the drag function is
    // called.
    EXPECT_FALSE(dragged);
    EXPECT_EQ(press.refusal, Refusal::TilesLocked);
    EXPECT_TRUE(press.watchHold);
    // With no drag to end, the hold is timed as it is on the window. On a free tile the drag
    // itself ends as Held, and the menu place is Press instead.
    EXPECT_EQ(input().HoldLasted(kTouchHoldMs).openMenu, MenuPlace::Hold);
    EXPECT_TRUE(SameBoard(board(), before));
    // The mouse's left button there only meets the lock, as every move does.
    EXPECT_EQ(PressTile(5, DragOutcome::Moved).refusal, Refusal::TilesLocked);
    EXPECT_EQ(input().Key(GameKey::Digit5).refusal, Refusal::TilesLocked);
    EXPECT_EQ(ClickTile(5).refusal, Refusal::TilesLocked);
}

// The chosen tile is there to be lost: other input drops the choice or shows the cursor, and a
// zoom key must do neither.
TEST_F(InputTest, TheZoomKeysAskForTheirZoomAndTouchNothingElse) {
    ClickTile(3);
    const Board before = board();
    const struct {
        GameKey key;
        ZoomChange change;
    } keys[] = {
        {GameKey::ZoomIn, ZoomChange::In},
        {GameKey::ZoomOut, ZoomChange::Out},
        {GameKey::ZoomReset, ZoomChange::Reset},
    };
    for (const auto& k : keys) {
        const InputOutcome outcome = input().Key(k.key);
        EXPECT_TRUE(outcome.handled);
        EXPECT_EQ(outcome.refusal, Refusal::None);
        EXPECT_EQ(outcome.zoom, k.change);
        EXPECT_FALSE(outcome.openMenu);
        EXPECT_EQ(view().chosenTile, 3);
        EXPECT_FALSE(view().cursorShown);
        EXPECT_TRUE(SameBoard(board(), before));
    }
    // Locked tiles do not stop the zoom.
    TimeOut();
    EXPECT_EQ(input().Key(GameKey::ZoomIn).zoom, ZoomChange::In);
}

TEST_F(InputTest, TheHelpKeyAsksForTheListOfKeysAndTouchesNothingElse) {
    ClickTile(3);
    const Board before = board();
    const InputOutcome outcome = input().Key(GameKey::Help);
    EXPECT_TRUE(outcome.handled);
    EXPECT_TRUE(outcome.openHelp);
    EXPECT_EQ(outcome.refusal, Refusal::None);
    EXPECT_FALSE(outcome.openMenu);
    EXPECT_FALSE(outcome.zoom);
    EXPECT_EQ(view().chosenTile, 3);
    EXPECT_TRUE(SameBoard(board(), before));
    EXPECT_FALSE(input().Key(GameKey::ZoomIn).openHelp);
    // Locked tiles do not stop it.
    TimeOut();
    EXPECT_TRUE(input().Key(GameKey::Help).openHelp);
}

// The press point is measured from the drawing area, so a point on the border is negative. A click
// there must not be taken as a drop at that point, which may lie outside the slot.
TEST_F(InputTest, AClickOnTheBorderOfAPlacedTileChoosesItWhereItStands) {
    Place({E, E, 4, E, E, E, E, E, E, E});
    const struct {
        const char* where;
        float x;
        float y;
    } places[] = {
        {"top-left border", kBorder, kBorder},
        {"left border", kBorder, kInsideTile},
        {"inside", kInsideTile, kInsideTile},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.where);
        PressTile(4, DragOutcome::Clicked, {}, p.x, p.y);
        EXPECT_EQ(board().slotText[2], "4");
        // The slot's text alone would not reveal a tile nudged by the click, so its position is
        // checked too.
        EXPECT_TRUE(AtSlotCorner(board(), 4, 2));
        EXPECT_EQ(view().chosenTile, 4);
        ClickTile(4);  // lets it go
    }
    // A finger held still on it leaves it there too.
    PressTile(4, DragOutcome::Held, {}, kBorder, kBorder, true);
    EXPECT_EQ(board().slotText[2], "4");
    // A drag from the border still drops by the grabbed point, 2 pixels up and left of it.
    const TileCorner corner = SlotCorner(5);
    // The tile's corner lands 10 twips inside slot 5, but the grabbed point is 30 twips before
    // that corner, which puts it 20 twips outside the slot on both axes. The drop misses and the
    // tile goes home.
    PressTile(4, DragOutcome::Moved, TileCorner{corner.left + 10, corner.top + 10}, kBorder,
              kBorder);
    EXPECT_EQ(board().slotText[5], "");
    EXPECT_TRUE(AtHome(board(), 4));
}

// Every operation the player starts, in every state in which another one waits: refused, with
// the reason, and nothing changes; with none waiting, it runs.
TEST(OneOperationAtATime, EveryPlayersOperationIsRefusedWhileAnotherWaits) {
    enum class State { Idle, TileHeld, MessageWaiting, MenuOpen };
    const struct {
        State state;
        Refusal refusal;
    } states[] = {
        {State::Idle, Refusal::None},
        {State::TileHeld, Refusal::TileHeld},
        {State::MessageWaiting, Refusal::MessageWaiting},
        {State::MenuOpen, Refusal::MenuOpen},
    };
    struct Fixture : InputTest {
        void TestBody() override {}
    };
    // Before each: a solved board but for tile 9, and tile 3 chosen; the hold's finger instead,
    // or a move undone first.
    const auto chooseTile = [](Fixture& f) { f.ClickTile(3); };
    const auto undoFirst = [](Fixture& f) {
        f.session.Undo();
        f.ClickTile(3);
    };
    const auto fingerDown = [](Fixture& f) {
        f.PressOn(PressTarget::Window, 2250, 600, kLeftButton, true);
    };
    const struct {
        const char* operation;
        std::function<Refusal(Fixture&)> run;
        std::function<void(Fixture&)> prepare;
    } operations[] = {
        {"check", [](Fixture& f) { return f.session.Check(); }, {}},
        {"next", [](Fixture& f) { return f.session.Next(); }, {}},
        {"start an attack", [](Fixture& f) { return f.session.StartAttack(Now()); }, {}},
        {"place a tile", [](Fixture& f) { return f.session.PlaceTile(5, 0); }, {}},
        {"clear a slot", [](Fixture& f) { return f.session.ClearSlot(1); }, {}},
        {"drag a tile",
         [](Fixture& f) { return f.PressTile(6, DragOutcome::Moved, f.SlotCorner(0)).refusal; },
         {}},
        {"open the menu", [](Fixture& f) { return f.session.OpenMenu(); }, {}},
        {"a hint", [](Fixture& f) { return f.session.Hint(); }, {}},
        {"undo", [](Fixture& f) { return f.session.Undo(); }, {}},
        {"redo", [](Fixture& f) { return f.session.Redo(); }, undoFirst},
        {"H", [](Fixture& f) { return f.input().Key(GameKey::Hint).refusal; }, {}},
        {"Ctrl+Z", [](Fixture& f) { return f.input().Key(GameKey::Undo).refusal; }, {}},
        {"Ctrl+Y", [](Fixture& f) { return f.input().Key(GameKey::Redo).refusal; }, undoFirst},
        {"Enter", [](Fixture& f) { return f.input().Key(GameKey::Check).refusal; }, {}},
        {"a digit key", [](Fixture& f) { return f.input().Key(GameKey::Digit5).refusal; }, {}},
        {"Delete", [](Fixture& f) { return f.input().Key(GameKey::Clear).refusal; }, {}},
        {"an arrow key", [](Fixture& f) { return f.input().Key(GameKey::Right).refusal; }, {}},
        {"the Menu key",
         [](Fixture& f) {
             const InputOutcome outcome = f.input().Key(GameKey::Menu);
             EXPECT_EQ(outcome.openMenu.has_value(), outcome.refusal == Refusal::None);
             return outcome.refusal;
         },
         {}},
        {"a zoom key",
         [](Fixture& f) {
             const InputOutcome outcome = f.input().Key(GameKey::ZoomIn);
             EXPECT_EQ(outcome.zoom.has_value(), outcome.refusal == Refusal::None);
             return outcome.refusal;
         },
         {}},
        {"a click on a slot with a tile chosen",
         [](Fixture& f) { return f.ClickSlot(0).refusal; },
         {}},
        {"a right press",
         [](Fixture& f) {
             const InputOutcome outcome = f.PressOn(PressTarget::Window, 10, 10, kRightButton);
             EXPECT_EQ(outcome.openMenu.has_value(), outcome.refusal == Refusal::None);
             return outcome.refusal;
         },
         {}},
        {"a finger's hold",
         [](Fixture& f) {
             const InputOutcome outcome = f.input().HoldLasted(kTouchHoldMs);
             EXPECT_EQ(outcome.openMenu.has_value(), outcome.refusal == Refusal::None);
             return outcome.refusal;
         },
         fingerDown},
    };
    struct Snapshot {
        Board board;
        TimeAttack attack;
        int cursorSlot;
        bool cursorShown;
        std::optional<int> chosenTile;
    };
    const auto snapshot = [](Fixture& f) {
        const InputView input = f.view();
        return Snapshot{f.board(), f.session.game().attack, input.cursorSlot, input.cursorShown,
                        input.chosenTile};
    };
    for (const auto& s : states) {
        for (const auto& o : operations) {
            SCOPED_TRACE(std::string(o.operation) + ", state " +
                         std::to_string(static_cast<int>(s.state)));
            Fixture f;
            f.Place({0, 1, 2, 3, 4, 5, 6, 7, 8, E});
            (o.prepare ? o.prepare : chooseTile)(f);
            std::optional<Refusal> refusal;
            std::optional<Snapshot> before;
            std::optional<Snapshot> after;
            const auto run = [&] {
                before = snapshot(f);
                refusal = o.run(f);
                after = snapshot(f);
            };
            switch (s.state) {
                case State::Idle:
                    run();
                    break;
                case State::TileHeld:
                    f.PressTile(9, DragOutcome::Moved, TileCorner{0, 0}, kInsideTile, kInsideTile,
                                false, run);
                    break;
                case State::MessageWaiting:
                    f.duringMessage = run;
                    f.session.StartAttack(Now());
                    for (int tick = 0; tick < 30 + kTimeLimit; ++tick) {
                        f.session.Tick(NextTick());
                    }
                    break;
                case State::MenuOpen:
                    f.session.SetMenuOpen(true);
                    run();
                    f.session.SetMenuOpen(false);
                    break;
            }
            ASSERT_TRUE(refusal);
            EXPECT_EQ(*refusal, s.refusal);
            if (s.state != State::Idle) {
                EXPECT_TRUE(SameBoard(after->board, before->board));
                EXPECT_EQ(after->attack.mCount, before->attack.mCount);
                EXPECT_EQ(after->attack.ta, before->attack.ta);
                EXPECT_EQ(after->attack.timer1Enabled, before->attack.timer1Enabled);
                EXPECT_EQ(after->cursorSlot, before->cursorSlot);
                EXPECT_EQ(after->cursorShown, before->cursorShown);
                EXPECT_EQ(after->chosenTile, before->chosenTile);
            }
        }
    }
}

TEST_F(InputTest, TicksGoOnWhileATileIsHeldAndWhileTheMenuIsOpen) {
    session.StartAttack(Now());
    for (int tick = 0; tick < 30; ++tick) {
        session.Tick(NextTick());
    }
    Place({E, E, E, 3, E, E, E, E, E, E});
    // The clock goes on while tile 3 is held; the drop reads the board after it.
    PressTile(3, DragOutcome::Moved, SlotCorner(4), kInsideTile, kInsideTile, false,
              [&] { session.Tick(NextTick()); });
    EXPECT_EQ(session.game().attack.ta, 1.0f);
    EXPECT_EQ(board().slotText[3], "");
    EXPECT_EQ(board().slotText[4], "3");
    session.SetMenuOpen(true);
    session.Tick(NextTick());
    session.SetMenuOpen(false);
    EXPECT_EQ(session.game().attack.ta, 2.0f);
}

}  // namespace
}  // namespace corvil
