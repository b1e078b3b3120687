// The places and sizes of the windows and their controls in twips, their colours and fonts.
#pragma once

#include <array>

#include "core/board.h"
#include "core/board_layout.h"
#include "core/colour.h"
#include "core/twip_geometry.h"

namespace corvil::layout {

// The main window, Form1.
inline constexpr int kClientWidth = 4425;
inline constexpr int kClientHeight = 1860;

inline constexpr TwipRect kLabel1{120, 0, 4335, 255};  // the instruction line
// Why the tiles are locked, while they are: in the free band between the tiles and the equations,
// above the slot cursor's frame (45 twips above a slot at its widest), to the window's right edge.
inline constexpr TwipRect kLockNotice{120, 495, 4305, 180};

// Tile d (Picture2(d)) at its home, and the frame of slot s (Picture1(s)), which waits below the
// client area until start-up moves it onto its slot. The homes and slots are the board's table.
inline constexpr TwipRect TileRect(int d) {
    return {TileHomeCorner(d).x, TileHomeCorner(d).y, kTileSize, kTileSize};
}
inline constexpr TwipRect SlotFrameRect(int s) {
    return {120 + 360 * s, 2160, kTileSize, kTileSize};
}

// The hidden slot record boxes Text1(s): their rectangles are the slots.
inline constexpr TwipRect SlotRecordRect(int s) {
    return {kSlotCorners[s].x, kSlotCorners[s].y, kSlotWidth, kSlotHeight};
}

// Equation i: its operator Label2(i), equals sign Label3(i) and result Label4(i).
struct EquationRow {
    TwipPoint op;
    TwipPoint equals;
    TwipPoint result;
};
inline constexpr std::array<EquationRow, kEquationCount> kEquationRows{{
    {{360, 720}, {840, 720}, {1080, 720}},
    {{1800, 720}, {2280, 720}, {2520, 720}},
    {{360, 1080}, {840, 1080}, {1080, 1080}},
    {{3240, 720}, {3720, 720}, {3960, 720}},
    {{1800, 1080}, {2280, 1080}, {2520, 1080}},
}};
inline constexpr int kOperatorWidth = 255;
inline constexpr int kEqualsWidth = 255;
inline constexpr int kResultWidth = 375;
inline constexpr int kEquationLabelHeight = 255;

// The score. The first layout's 1080 and 255 grown by 15 twips above and below, so that its
// line stays where it stood: within 255 the bold Gothic's glyphs lost their top row.
inline constexpr TwipRect kLabel6{2880, 1065, 1455, 285};
inline constexpr TwipRect kLabel5{2760, 1440, 1335, 375};  // countdown and clock
inline constexpr TwipRect kCommand1{120, 1440, 1095, 375};
inline constexpr TwipRect kCommand2{1440, 1440, 855, 375};

// The digit on each tile, in pixels from the top-left of its drawing area.
inline constexpr int kDigitPixelsFromLeft = 3;
inline constexpr int kDigitPixelsFromTop = 1;
// How far start-up nudges the operator and equals labels, in pixels.
inline constexpr int kEquationNudgePixels = 2;

inline constexpr std::array<Rgb, kTileCount> kTileColours{{
    {255, 192, 192},
    {255, 224, 192},
    {255, 255, 192},
    {192, 255, 192},
    {192, 255, 255},
    {192, 192, 255},
    {255, 192, 255},
    {255, 128, 128},
    {128, 255, 128},
    {128, 128, 255},
}};
inline constexpr Rgb kSlotFrameColour{255, 255, 255};
inline constexpr Rgb kLockNoticeColour{192, 0, 0};  // dark red, as a warning reads

// The About box, frm_Version.
namespace about {

inline constexpr int kClientWidth = 3945;
// 30 twips taller than the first layout's 1125, which cut off the bottom of the notice line
// (Label1 reaches down to 1155) and with it the descenders of its text.
inline constexpr int kClientHeight = 1155;
inline constexpr TwipRect kImage1{180, 240, 480, 480};
inline constexpr TwipRect kLabel3{840, 180, 1935, 285};   // the name
inline constexpr TwipRect kLabel2{1515, 525, 1515, 285};  // the version
inline constexpr TwipRect kCommand1{3075, 120, 795, 345};
inline constexpr TwipRect kLabel1{780, 930, 2775, 225};  // the notice

// Three lines across the whole box draw one etched separator.
struct Line {
    TwipPoint from;
    TwipPoint to;
    int widthPixels;
    bool white;  // else the default line colour
};
inline constexpr std::array<Line, 3> kLines{{
    {{-135, 870}, {10330, 870}, 1, true},
    {{-45, 885}, {10330, 885}, 2, false},
    {{-60, 870}, {10330, 870}, 1, true},
}};

}  // namespace about

}  // namespace corvil::layout
