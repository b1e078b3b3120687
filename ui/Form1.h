// The main window: the board, the equations, the score and the clock, and the game's start-up
// and shut-down.
#pragma once

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <QApplication>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "core/board_input.h"
#include "core/game.h"
#include "core/game_session.h"
#include "core/random_source.h"
#include "core/zoom.h"
#include "records/records_database.h"
#include "settings/settings_file.h"
#include "ui/twips.h"
#include "ui/window_services.h"

class QLabel;
class QPushButton;
class QTimer;

namespace corvil {

class Announcer;
class AttackRecorder;
class MarkFrame;
class PictureBox;
class RecordsWindow;
class SlotRecordBox;
class frmMenu;

struct Form1Options {
    // Whose settings file the window reads and writes.
    std::filesystem::path executable = RunningExecutable();
    // Ends the process at once, once the position is saved.
    std::function<void()> endProcess = [] { std::_Exit(0); };
    // The puzzles' random source; by default one seeded from the clock.
    std::unique_ptr<RandomSource> random;
    // The desktop's short beep, for an input that the locked tiles or a running attack refuse.
    std::function<void()> beep = [] { QApplication::beep(); };
};

class Form1 : public QWidget {
    Q_OBJECT

  public:
    explicit Form1(Form1Options options = {});
    ~Form1() override;

    const Game& game() const { return session_->game(); }
    frmMenu& menuForm() const { return *frmMenu_; }

    // The handlers of the controls' events.
    void Command1Click();
    void Command2Click();
    void Timer1Timer();
    void mTimeAClick();

    // Writes the window's position and zoom to the settings file, as the shut-down does, and
    // goes on.
    void SavePosition();

    // The game's history of attacks, opened on first use: not before the window is shown.
    records::RecordsDatabase& recordsDatabase();
    // Opens the records window, or brings the open one to the front: there is one at a time.
    void ShowRecords();
    RecordsWindow* recordsWindow() const;

  signals:
    // After each attack the window tried to store, whether it was stored or not.
    void attackRecorded();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // The one way out of the program, by the close box or the menu: an attack under way is kept
    // as abandoned, then the process ends.
    void EndProcess();
    void BuildControls();
    // Gives every control its place, size, font and line widths from the layout at the zoom.
    void LayOut();
    // Draws the window at the next larger or smaller zoom step, or at the layout's own size,
    // keeping its outer top-left corner where it stands.
    void ChangeZoom(ZoomChange change);
    GameHooks Hooks();
    void StartUp(std::unique_ptr<RandomSource> random);
    // Places the window as the settings say, or centred, and gives the stored best time.
    std::int32_t PlaceWindowAndReadBestTime();
    void NudgeEquationLabels();
    // Slot frame s: below the client area until start-up puts it on its slot.
    TwipRect SlotFrameRect(int s) const;
    // Where each tile's digit is drawn inside its drawing area, in pixels.
    QPoint DigitPlace() const;
    void SetUpTilesAndSlots();

    // A press on the window or on one of its controls, handed to the game's input rules.
    InputOutcome PressOn(QObject* watched, const QMouseEvent& press);
    TileDrag DragTile(int tile, QPoint grabbedAt, bool byFinger);
    // The window's key as a key of the game, if it is one.
    std::optional<GameKey> GameKeyOf(const QKeyEvent& event) const;
    // Does what an input left to the window (a hold to watch, the menu to open) and shows the
    // state after it; false when the input was not the game's.
    bool Follow(const InputOutcome& outcome);
    void EndHold();
    // Opened by a key, the menu starts on its first item.
    void OpenPopupAt(QPoint globalPixels, bool byKeyboard = false);
    void ShowMessage(const std::string& message);
    // Shows the board, the time attack and the marks as they stand now, and hands a screen
    // reader the words for what the last operations changed.
    void ShowState();
    // Shows on the tiles, by the pointer's shape and a tooltip, whether they are locked.
    void ShowTilesLocked();

    Form1Options options_;
    // The screen's own twips, in which the window's place is kept, and the layout's twips at the
    // zoom, in which every control is placed.
    const TwipScale screenScale_;
    TwipScale scale_;
    // The equation labels' rectangles, once start-up has nudged them.
    std::array<TwipRect, kEquationCount> Label2Rect{};
    std::array<TwipRect, kEquationCount> Label3Rect{};
    std::array<TwipRect, kEquationCount> Label4Rect{};
    bool slotFramesPlaced_ = false;
    // Whether the settings file holds a zoom, which each save then keeps up to date.
    bool zoomStored_ = false;
    // Wheel turns with Ctrl held, in eighths of a degree, until they make a whole notch.
    int zoomWheelTurn_ = 0;
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<AttackRecorder> recorder_;
    std::unique_ptr<frmMenu> frmMenu_;
    QPointer<RecordsWindow> recordsWindow_;

    QLabel* Label1 = nullptr;
    std::array<PictureBox*, kTileCount> Picture2{};
    std::array<SlotRecordBox*, kSlotCount> Text1{};
    std::array<PictureBox*, kSlotCount> Picture1{};
    std::array<QLabel*, kEquationCount> Label2{};
    std::array<QLabel*, kEquationCount> Label3{};
    std::array<QLabel*, kEquationCount> Label4{};
    QLabel* Label6 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QTimer* Timer1 = nullptr;

    // Play without dragging: the slot cursor for the keyboard and the mark of a chosen tile.
    MarkFrame* slotCursor_ = nullptr;
    MarkFrame* selectionMark_ = nullptr;
    // A finger's press waiting to become a hold; moving or lifting the finger ends the wait.
    QTimer* holdTimer_ = nullptr;
    QPoint pressedAt_;  // where the last press came down, on the screen
    // The tooltip the tiles show now: empty while they can be moved.
    QString tileToolTip_;
    Announcer* announcer_ = nullptr;
};

}  // namespace corvil
