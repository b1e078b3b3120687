// The translation of Qt's events on the main window and its controls into the game's inputs:
// the key map, presses and drags, a finger's hold and the wheel's notches, each translated once;
// and what the window does with each input's outcome.
#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QPoint>

#include "core/board_input.h"
#include "core/zoom.h"
#include "ui/twips.h"
#include "ui/zoom_input.h"

class QKeyEvent;
class QMouseEvent;
class QTimer;
class QWheelEvent;
class QWidget;

namespace corvil {

class AttackControls;
class BoardControls;

// What an input asks of the window beyond showing the game.
struct WindowActions {
    std::function<void()> beep;  // locked tiles, a running attack or a bad code refused it
    std::function<void(ZoomChange change)> changeZoom;         // draw the window at another zoom
    std::function<void()> showState;                           // show the game as it stands now
    std::function<void(QPoint at, bool byKeyboard)> openMenu;  // at global pixels
    std::function<const TwipScale&()> scale;                   // the layout's twips at the zoom
    std::function<void()> openHelp;                            // the list of keys, once idle
};

class InputTranslator : public QObject {
    Q_OBJECT

  public:
    // Watches `window` and each of its controls from now on.
    InputTranslator(QWidget& window, BoardInput& input, const BoardControls& board,
                    const AttackControls& attack, WindowActions actions);

    // The window's key as a key of the game, if it is one.
    static std::optional<GameKey> GameKeyOf(const QKeyEvent& event);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A press on the window or on one of its controls, handed to the game's input rules.
    InputOutcome PressOn(QObject* watched, const QMouseEvent& press);
    TileDrag DragTile(int tile, QPoint grabbedAt, bool byFinger);
    bool Wheel(QWheelEvent& event);
    // Does what an input left to the window (a hold to watch, the menu to open) and shows the
    // state after it; false when the input was not the game's.
    bool Follow(const InputOutcome& outcome);
    void EndHold();

    QWidget& window_;
    BoardInput& input_;
    const BoardControls& board_;
    const AttackControls& attack_;
    WindowActions actions_;
    // A finger's press waiting to become a hold; moving or lifting the finger ends the wait.
    QTimer* holdTimer_ = nullptr;
    QPoint pressedAt_;  // where the last press came down, on the screen
    ZoomWheel zoomWheel_;
};

}  // namespace corvil
