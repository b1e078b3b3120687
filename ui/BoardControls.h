// The board on the main window: the instruction, the equations, the slots, the tiles and the marks
// of play without a drag; their layout at a zoom, and how they show the board, with the names a
// screen reader reads.
#pragma once

#include <array>
#include <optional>

#include <QPoint>
#include <QString>

#include "core/board.h"
#include "core/board_input.h"
#include "core/game_view.h"
#include "ui/twips.h"

class QLabel;
class QObject;
class QWidget;

namespace corvil {

class MarkFrame;
class PictureBox;
class SlotRecordBox;

class BoardControls {
  public:
    // Makes the controls on `window`, each above the one made before it: the labels lowest, as
    // labels drawn on the window itself would be, and a tile in a slot above the slot's frame.
    explicit BoardControls(QWidget& window);
    BoardControls(const BoardControls&) = delete;
    BoardControls& operator=(const BoardControls&) = delete;

    // The lowest control above the labels, under which other labels of the window go.
    QWidget* LowestAboveLabels() const;
    // Puts the marks above every other control of the window.
    void RaiseMarks();

    // Gives every control its place, size and line widths at `scale`; the tiles only until the
    // board places them.
    void LayOut(const TwipScale& scale);
    // Start-up: nudges the equation labels, draws each tile's digit and puts the slot frames on
    // their slots.
    void SetUp(const TwipScale& scale);
    // Shows the board as it stands, the marks and the names; the tiles carry `locked`'s reason.
    void Show(const GameView& view, const InputView& input, const TwipScale& scale);

    // The tile that `control` is, if it is one.
    std::optional<int> TileOf(const QObject* control) const;
    PictureBox* tile(int d) const { return Picture2[d]; }
    // The control an input moves the focus to.
    QWidget* FocusControl(const FocusTarget& target) const;

  private:
    // Slot frame s: below the client area until start-up puts it on its slot.
    TwipRect SlotFrameRect(int s) const;
    // Where each tile's digit is drawn inside its drawing area, in pixels.
    static QPoint DigitPlace(const TwipScale& scale);
    // Shows whether the tiles are locked, and why: on the board, by the pointer's shape over a
    // tile and in its tooltip.
    void ShowTilesLocked(TileLock lock);

    // The equation labels' rectangles, once start-up has nudged them.
    std::array<TwipRect, kEquationCount> Label2Rect{};
    std::array<TwipRect, kEquationCount> Label3Rect{};
    std::array<TwipRect, kEquationCount> Label4Rect{};
    bool slotFramesPlaced_ = false;
    bool tilesPlaced_ = false;
    // The tooltip the tiles show now: empty while they can be moved.
    QString tileToolTip_;

    QLabel* Label1 = nullptr;
    QLabel* lockNotice_ = nullptr;  // why the tiles are locked, while they are
    std::array<QLabel*, kEquationCount> Label2{};
    std::array<QLabel*, kEquationCount> Label3{};
    std::array<QLabel*, kEquationCount> Label4{};
    std::array<SlotRecordBox*, kSlotCount> Text1{};
    std::array<PictureBox*, kSlotCount> Picture1{};
    std::array<PictureBox*, kTileCount> Picture2{};
    // Play without dragging: the slot cursor for the keyboard and the mark of a chosen tile.
    MarkFrame* slotCursor_ = nullptr;
    MarkFrame* selectionMark_ = nullptr;
};

}  // namespace corvil
