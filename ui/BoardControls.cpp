// The board on the main window: the instruction, the equations, the slots, the tiles and the marks
// of play without a drag; their layout at a zoom, and how they show the board.
#include "ui/BoardControls.h"

#include <algorithm>
#include <string>

#include <QLabel>
#include <QPalette>
#include <QWidget>

#include "core/accessible_names.h"
#include "core/numeric_text.h"
#include "core/texts.h"
#include "ui/MarkFrame.h"
#include "ui/PictureBox.h"
#include "ui/SlotRecordBox.h"
#include "ui/WindowZoom.h"
#include "ui/accessible_roles.h"
#include "ui/captions.h"
#include "ui/control_text.h"
#include "ui/layout.h"
#include "ui/program_look.h"
#include "ui/window_services.h"

namespace corvil {

namespace {

// A control's object name with its index, as "Picture2(3)".
QString IndexedName(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

}  // namespace

BoardControls::BoardControls(QWidget& window) {
    Label1 = MakeLabel(&window, QStringLiteral("Label1"), {});
    lockNotice_ = MakeLabel(&window, QStringLiteral("lockNotice"), {});
    QPalette noticePalette = lockNotice_->palette();
    noticePalette.setColor(QPalette::WindowText, QtColour(layout::kLockNoticeColour));
    lockNotice_->setPalette(noticePalette);
    lockNotice_->hide();
    // The tiles' names and the attack's last words already tell a screen reader of the lock.
    PassOverForScreenReaders(lockNotice_);
    // Placed by start-up, which nudges them from their places in the layout.
    for (int i = 0; i < kEquationCount; ++i) {
        Label2[i] = MakeLabel(&window, IndexedName("Label2", i), QtText(text::kPlus));
        Label3[i] = MakeLabel(&window, IndexedName("Label3", i), QtText(text::kEquals));
        Label4[i] = MakeLabel(&window, IndexedName("Label4", i), {});
    }
    for (int s = 0; s < kSlotCount; ++s) {
        Text1[s] = new SlotRecordBox(&window);
        Text1[s]->setObjectName(IndexedName("Text1", s));
        Picture1[s] = new PictureBox(QtColour(layout::kSlotFrameColour), &window);
        Picture1[s]->setObjectName(IndexedName("Picture1", s));
    }
    for (int d = 0; d < kTileCount; ++d) {
        Picture2[d] = new PictureBox(QtColour(layout::kTileColours[d]), &window);
        Picture2[d]->setObjectName(IndexedName("Picture2", d));
    }
    slotCursor_ = new MarkFrame(MarkFrame::Style::Solid, &window);
    slotCursor_->setObjectName(QStringLiteral("slotCursor"));
    selectionMark_ = new MarkFrame(MarkFrame::Style::Dashed, &window);
    selectionMark_->setObjectName(QStringLiteral("selectionMark"));

    // Where the layout puts them; start-up then nudges them.
    for (int i = 0; i < kEquationCount; ++i) {
        const layout::EquationRow& row = layout::kEquationRows[i];
        Label2Rect[i] = {row.op.x, row.op.y, layout::kOperatorWidth, layout::kEquationLabelHeight};
        Label3Rect[i] = {row.equals.x, row.equals.y, layout::kEqualsWidth,
                         layout::kEquationLabelHeight};
        Label4Rect[i] = {row.result.x, row.result.y, layout::kResultWidth,
                         layout::kEquationLabelHeight};
    }
}

QWidget* BoardControls::LowestAboveLabels() const {
    return Text1[0];
}

void BoardControls::RaiseMarks() {
    slotCursor_->raise();
    selectionMark_->raise();
}

void BoardControls::LayOut(const TwipScale& scale) {
    Label1->setGeometry(scale.ToPixels(layout::kLabel1));
    lockNotice_->setGeometry(scale.ToPixels(layout::kLockNotice));
    lockNotice_->setFont(WindowZoom::Instance().Font(fonts::kLockNotice));
    for (int i = 0; i < kEquationCount; ++i) {
        Label2[i]->setGeometry(scale.ToPixels(Label2Rect[i]));
        Label3[i]->setGeometry(scale.ToPixels(Label3Rect[i]));
        Label4[i]->setGeometry(scale.ToPixels(Label4Rect[i]));
    }
    // Lines the layout gives in screen pixels grow with the zoom as the twips do.
    const auto pixels = [&scale](int screenPixels) {
        return scale.ToPixelsX(PixelToTwipX(screenPixels));
    };
    const BorderRings rings{pixels(1), pixels(2) - pixels(1)};
    const int drawingAreaInset = pixels(2);
    for (int s = 0; s < kSlotCount; ++s) {
        Text1[s]->setGeometry(scale.ToPixels(layout::SlotRecordRect(s)));
        Picture1[s]->setGeometry(scale.ToPixels(SlotFrameRect(s)));
        Picture1[s]->SetBorder(rings, drawingAreaInset);
    }
    for (int d = 0; d < kTileCount; ++d) {
        if (!tilesPlaced_) {
            Picture2[d]->setGeometry(scale.ToPixels(layout::TileRect(d)));
        }
        Picture2[d]->SetBorder(rings, drawingAreaInset);
        Picture2[d]->MoveText(DigitPlace(scale));
    }
    const MarkFrame::Widths markWidths{pixels(1), pixels(3) - pixels(1)};
    slotCursor_->SetWidths(markWidths);
    selectionMark_->SetWidths(markWidths);
}

void BoardControls::SetUp(const TwipScale& scale) {
    const std::int32_t down = PixelToTwipY(layout::kEquationNudgePixels);
    const std::int32_t right = PixelToTwipX(layout::kEquationNudgePixels);
    for (int i = 0; i < kEquationCount; ++i) {
        Label2Rect[i].top += down;
        Label2Rect[i].left += right;
        Label3Rect[i].top = Label2Rect[i].top;
        Label3Rect[i].left += right;
        Label4Rect[i].top = Label2Rect[i].top;
        Label2[i]->setGeometry(scale.ToPixels(Label2Rect[i]));
        Label3[i]->setGeometry(scale.ToPixels(Label3Rect[i]));
        Label4[i]->setGeometry(scale.ToPixels(Label4Rect[i]));
    }
    slotFramesPlaced_ = true;
    for (int d = 0; d < kTileCount; ++d) {
        Picture2[d]->DrawText(QString::number(d), DigitPlace(scale));
        Text1[d]->hide();
        Picture1[d]->setGeometry(scale.ToPixels(SlotFrameRect(d)));
    }
    tilesPlaced_ = true;
}

TwipRect BoardControls::SlotFrameRect(int s) const {
    const TwipRect frame = layout::SlotFrameRect(s);
    if (!slotFramesPlaced_) {
        return frame;
    }
    const TwipRect slot = layout::SlotRecordRect(s);
    return {slot.left, slot.top, frame.width, frame.height};
}

QPoint BoardControls::DigitPlace(const TwipScale& scale) {
    return {scale.ToPixelsX(PixelToTwipX(layout::kDigitPixelsFromLeft)),
            scale.ToPixelsY(PixelToTwipY(layout::kDigitPixelsFromTop))};
}

void BoardControls::Show(const GameView& view, const InputView& input, const TwipScale& scale) {
    const Board& board = view.board;
    Label1->setText(QString::fromStdString(board.instructionText));
    for (int i = 0; i < kEquationCount; ++i) {
        Label2[i]->setText(QString::fromStdString(board.opText[i]));
        Label4[i]->setText(QString::fromStdString(board.resultText[i]));
    }
    for (int s = 0; s < kSlotCount; ++s) {
        Text1[s]->setText(QString::fromStdString(board.slotText[s]));
    }
    for (int d = 0; d < kTileCount; ++d) {
        if (d != view.heldTile) {
            const TwipRect tile{RoundToInt32(board.tileLeft[d]), RoundToInt32(board.tileTop[d]),
                                layout::kTileSize, layout::kTileSize};
            Picture2[d]->setGeometry(scale.ToPixels(tile));
        }
    }

    // A slot tells its whole equation too, so that the cursor's arrival reads it.
    for (int s = 0; s < kSlotCount; ++s) {
        SetAccessibleName(Picture1[s], SlotAccessibleName(board, s));
        SetAccessibleDescription(Picture1[s], EquationAccessibleName(board, EquationOfSlot(s)));
    }
    const bool locked = view.tileLock != TileLock::Free;
    for (int d = 0; d < kTileCount; ++d) {
        SetAccessibleName(Picture2[d], TileAccessibleName(board, d, input.chosenTile == d, locked));
    }
    for (int i = 0; i < kEquationCount; ++i) {
        SetAccessibleName(Label4[i], EquationAccessibleName(board, i));
    }
    ShowTilesLocked(view.tileLock);
    if (input.cursorShown) {
        slotCursor_->Mark(Picture1[input.cursorSlot]->geometry());
    } else {
        slotCursor_->hide();
    }
    if (input.chosenTile) {
        selectionMark_->Mark(Picture2[*input.chosenTile]->geometry());
    } else {
        selectionMark_->hide();
    }
}

void BoardControls::ShowTilesLocked(TileLock lock) {
    const caption::LockTexts& texts = caption::TextsOfLock(lock);
    lockNotice_->setText(QtText(texts.notice));
    lockNotice_->setVisible(!texts.notice.empty());
    const QString toolTip = QtText(texts.toolTip);
    if (toolTip == tileToolTip_) {
        return;
    }
    tileToolTip_ = toolTip;
    for (PictureBox* tile : Picture2) {
        tile->setToolTip(toolTip);
        if (toolTip.isEmpty()) {
            tile->unsetCursor();
        } else {
            tile->setCursor(Qt::ForbiddenCursor);
        }
    }
}

std::optional<int> BoardControls::TileOf(const QObject* control) const {
    const auto tile = std::find(Picture2.begin(), Picture2.end(), control);
    if (tile == Picture2.end()) {
        return std::nullopt;
    }
    return static_cast<int>(tile - Picture2.begin());
}

QWidget* BoardControls::FocusControl(const FocusTarget& target) const {
    if (target.kind == FocusTarget::Kind::Slot) {
        return Picture1[target.index];
    }
    return Picture2[target.index];
}

}  // namespace corvil
