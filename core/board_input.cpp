// What each press and key of the player's means, whatever window delivers it: the keyboard's
// slot cursor, the tile a click has chosen, a finger's hold, and the session's operation each
// one calls.
#include "core/board_input.h"

#include <utility>

#include "core/accessible_names.h"
#include "core/announcement.h"
#include "core/slot_navigation.h"

namespace corvil {

namespace {

// Keys, presses and finger holds become calls on the session, and each answer goes back to the
// window as an outcome: a refusal, a menu to open, a zoom or a hold to watch. Each input first
// drops the last focus target and asks whether the session is busy, so one that cuts into a drag
// or a message leaves the cursor and the chosen tile alone. Those two exclude each other: showing
// the cursor lets the tile go, and a press hides the cursor before it can choose a tile.
InputOutcome Refused(Refusal refusal) {
    InputOutcome outcome;
    outcome.refusal = refusal;
    return outcome;
}

// Whatever is not one of the first three reads as Down. That holds because Key passes only arrows
// on; a new key without its own case there would move the cursor down.
Direction DirectionOf(GameKey key) {
    switch (key) {
        case GameKey::Left:
            return Direction::Left;
        case GameKey::Right:
            return Direction::Right;
        case GameKey::Up:
            return Direction::Up;
        default:
            return Direction::Down;
    }
}

}  // namespace

std::optional<int> KeyDigit(GameKey key) {
    // Relies on the ten digit keys standing in a row in GameKey: Digit7 gives 7, while Left gives
    // -4 and Clear gives 10, both out of range.
    const int digit = static_cast<int>(key) - static_cast<int>(GameKey::Digit0);
    if (digit < 0 || digit > 9) {
        return std::nullopt;
    }
    return digit;
}

InputOutcome BoardInput::Key(GameKey key) {
    focus_.reset();
    if (const Refusal busy = session_.Busy(); busy != Refusal::None) {
        return Refused(busy);
    }
    if (const std::optional<int> digit = KeyDigit(key)) {
        return ShowCursorAfter(session_.PlaceTile(*digit, cursorSlot_));
    }
    switch (key) {
        case GameKey::Clear:
            return ShowCursorAfter(session_.ClearSlot(cursorSlot_));
        case GameKey::Check:
            return Refused(session_.Check());
        case GameKey::Cancel: {
            InputOutcome outcome;
            outcome.handled = chosenTile_.has_value();
            chosenTile_.reset();
            return outcome;
        }
        case GameKey::Menu:
            return OpenMenu(MenuPlace::Focus);
        case GameKey::ZoomIn:
            return Zoom(ZoomChange::In);
        case GameKey::ZoomOut:
            return Zoom(ZoomChange::Out);
        case GameKey::ZoomReset:
            return Zoom(ZoomChange::Reset);
        case GameKey::ReadEquation:
            session_.Say(
                EquationAccessibleName(session_.game().board, EquationOfSlot(cursorSlot_)));
            return {};
        case GameKey::ReadEquations:
            session_.Say(AllEquationsText(session_.game().board));
            return {};
        // Each changes the board under the chosen tile, which it lets go.
        case GameKey::Hint:
            chosenTile_.reset();
            return Refused(session_.Hint());
        case GameKey::Undo:
            chosenTile_.reset();
            return Refused(session_.Undo());
        case GameKey::Redo:
            chosenTile_.reset();
            return Refused(session_.Redo());
        case GameKey::CopyPuzzle:
            return Refused(session_.CopyPuzzle());
        case GameKey::PastePuzzle:
            chosenTile_.reset();
            return Refused(session_.PastePuzzle());
        case GameKey::Help: {
            InputOutcome outcome;
            outcome.openHelp = true;
            return outcome;
        }
        case GameKey::ReadStatus:
            session_.Say(StatusText(session_.CurrentScene()));
            return {};
        default:
            return MoveCursor(key);
    }
}

InputOutcome BoardInput::Zoom(ZoomChange change) {
    InputOutcome outcome;
    outcome.zoom = change;
    return outcome;
}

InputOutcome BoardInput::MoveCursor(GameKey key) {
    const Scene before = CurrentScene();
    // The first key only shows where the cursor stands.
    if (cursorShown_) {
        cursorSlot_ = SlotInDirection(cursorSlot_, DirectionOf(key));
    }
    InputOutcome outcome = ShowCursorAfter(Refusal::None);
    session_.Say(Announcement(Operation::MoveCursor, before, CurrentScene()));
    return outcome;
}

InputOutcome BoardInput::ShowCursorAfter(Refusal refusal) {
    cursorShown_ = true;
    chosenTile_.reset();
    // Set even when the session refused, so the focus goes to the cursor slot after a locked
    // tile's key too.
    focus_ = FocusTarget{FocusTarget::Kind::Slot, cursorSlot_};
    return Refused(refusal);
}

InputOutcome BoardInput::PressAt(const Press& press, const TileDragHook& dragTile) {
    focus_.reset();
    if (const Refusal busy = session_.Busy(); busy != Refusal::None) {
        return Refused(busy);
    }
    // Any press hides the cursor and ends the wait for an earlier finger's hold.
    cursorShown_ = false;
    holdWatched_ = false;
    const bool left = press.button == kLeftButton;
    switch (press.target) {
        case PressTarget::Tile:
            return PressTile(press, dragTile);
        case PressTarget::Clock:
            chosenTile_.reset();
            if (press.button == kRightButton) {
                return OpenMenu(MenuPlace::Pointer);
            }
            return left && press.byFinger ? WatchHold() : InputOutcome{};
        // A left press is passed on so that the button clicks by itself; other buttons on it are
        // taken here and do nothing.
        case PressTarget::Button: {
            InputOutcome outcome;
            if (left) {
                chosenTile_.reset();
                outcome.handled = false;
            }
            return outcome;
        }
        case PressTarget::Control:
            return left ? Refused(ClickAt(press.x, press.y)) : InputOutcome{};
        case PressTarget::Window:
            if (press.button == kRightButton) {
                return OpenMenu(MenuPlace::Pointer);
            }
            if (!left) {
                return {};
            }
            // A finger on the window does both: the chosen tile is placed at once, and holding on
            // can still open the menu.
            InputOutcome outcome = press.byFinger ? WatchHold() : InputOutcome{};
            outcome.refusal = ClickAt(press.x, press.y);
            return outcome;
    }
    return {};
}

InputOutcome BoardInput::PressTile(const Press& press, const TileDragHook& dragTile) {
    if (press.button == kRightButton) {
        return OpenMenu(MenuPlace::Pointer);
    }
    if (press.button != kLeftButton) {
        return {};
    }
    // Stays empty when the session refuses before the drag starts, which keeps a refused press
    // from counting as a click or a hold.
    std::optional<DragOutcome> dragged;
    const Refusal refusal =
        session_.PressTile(press.tile, press.button, press.x, press.y, [&](int tile) {
            const TileDrag drag = dragTile(tile);
            dragged = drag.outcome;
            // A tile not moved stays where it stood, whatever part of it the press came on.
            return drag.outcome == DragOutcome::Moved ? std::optional(drag.corner) : std::nullopt;
        });
    // Handled after the session's call has returned: inside the drag the tile is still held, and
    // placing another or opening the menu would be refused as busy.
    if (dragged == DragOutcome::Clicked) {
        return Refused(ClickTile(press.tile));
    }
    chosenTile_.reset();
    if (dragged == DragOutcome::Held) {
        return OpenMenu(MenuPlace::Press);
    }
    // A locked tile does not move, but a finger held on it still opens the menu.
    if (refusal == Refusal::TilesLocked && press.byFinger) {
        InputOutcome outcome = WatchHold();
        outcome.refusal = refusal;
        return outcome;
    }
    return Refused(refusal);
}

Refusal BoardInput::ClickTile(int tile) {
    // The choice is dropped up front, so every way out leaves no tile chosen unless this click
    // sets a new one.
    const std::optional<int> chosen = std::exchange(chosenTile_, std::nullopt);
    if (chosen == tile) {
        return Refusal::None;  // a second click on the chosen tile lets it go
    }
    const Board& board = session_.game().board;
    for (int s = 0; s < kSlotCount; ++s) {
        // With tile 3 chosen, a click on tile 7 in slot 2 puts 3 into slot 2. If 7 is in no slot,
        // the loop finds nothing and 7 becomes the chosen tile instead.
        if (chosen && TileInRecord(board.slotText[s]) == tile) {
            return session_.PlaceTile(*chosen, s);
        }
    }
    chosenTile_ = tile;
    focus_ = FocusTarget{FocusTarget::Kind::Tile, tile};
    return Refusal::None;
}

Refusal BoardInput::ClickAt(float x, float y) {
    const std::optional<int> chosen = std::exchange(chosenTile_, std::nullopt);
    if (!chosen) {
        return Refusal::None;
    }
    if (const std::optional<int> slot = SlotAt(session_.game().board, x, y)) {
        return session_.PlaceTile(*chosen, *slot);
    }
    return Refusal::None;
}

InputOutcome BoardInput::HoldLasted(int lastedMs) {
    focus_.reset();
    if (const Refusal busy = session_.Busy(); busy != Refusal::None) {
        holdWatched_ = false;
        return Refused(busy);
    }
    // A hold of 499 ms is too short and 500 ms is enough. OpenMenu ends the watch, so later
    // reports of the same hold do nothing.
    if (!holdWatched_ || lastedMs < kTouchHoldMs) {
        return {};
    }
    return OpenMenu(MenuPlace::Hold);
}

void BoardInput::EndHold() {
    holdWatched_ = false;
}

InputOutcome BoardInput::OpenMenu(MenuPlace place) {
    holdWatched_ = false;
    // The session only answers whether the menu may open; it counts as open once the window calls
    // SetMenuOpen.
    InputOutcome outcome = Refused(session_.OpenMenu());
    if (outcome.refusal == Refusal::None) {
        outcome.openMenu = place;
    }
    return outcome;
}

InputOutcome BoardInput::WatchHold() {
    // Both marks are needed: the outcome asks the window to report the hold, and the flag makes
    // HoldLasted accept the report.
    holdWatched_ = true;
    InputOutcome outcome;
    outcome.watchHold = true;
    return outcome;
}

Scene BoardInput::CurrentScene() const {
    Scene scene = session_.CurrentScene();
    if (cursorShown_) {
        scene.cursorSlot = cursorSlot_;
    }
    return scene;
}

InputView BoardInput::View() const {
    return {cursorSlot_, cursorShown_, chosenTile_, focus_};
}

}  // namespace corvil
