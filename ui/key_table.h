// The game's keys as the player presses them, and its mouse and touch actions: what each one is to
// the game, how the help, the README and the manual page name it, and what it does.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include <Qt>

#include "core/board_input.h"

class QKeyEvent;

namespace corvil::keys {

// One key of the game: Qt's key with exactly the modifiers held (the keypad's flag never counts),
// the game's key it is, its name, and what it does in the help's words; rows one after another
// that do the same stand on one line of the help.
struct KeyRow {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    GameKey gameKey;
    std::string_view name;
    std::string_view does;
    Qt::KeyboardModifiers alsoHeld = {};  // the key is the same with these held or not
};

// Shift does not change these keys, as it did not before the table.
inline constexpr Qt::KeyboardModifiers kShiftToo = Qt::ShiftModifier;
inline constexpr Qt::KeyboardModifiers kAnyModifier =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Texts that several rows share.
inline constexpr std::string_view kMoveCursor =
    "カーソルを枠から枠へ動かす (最初の一押しはカーソルを出すだけ)";
inline constexpr std::string_view kPutDigit = "その数字のタイルをカーソルの枠に入れる";
inline constexpr std::string_view kClearSlot = "カーソルの枠のタイルを元の位置へ戻す";
inline constexpr std::string_view kCheck = "「チェック」を押す";
inline constexpr std::string_view kRedo = "元に戻した動きをやり直す";
inline constexpr std::string_view kMenu = "メニューを開く";
inline constexpr std::string_view kZoomIn = "ウィンドウを一段大きく表示する";
inline constexpr std::string_view kHelp = "この操作方法を開く (Esc で閉じる)";

inline constexpr auto kKeys = std::to_array<KeyRow>({
    {Qt::Key_Left, {}, GameKey::Left, "←", kMoveCursor, kShiftToo},
    {Qt::Key_Right, {}, GameKey::Right, "→", kMoveCursor, kShiftToo},
    {Qt::Key_Up, {}, GameKey::Up, "↑", kMoveCursor, kShiftToo},
    {Qt::Key_Down, {}, GameKey::Down, "↓", kMoveCursor, kShiftToo},
    {Qt::Key_0, {}, GameKey::Digit0, "0", kPutDigit, kShiftToo},
    {Qt::Key_1, {}, GameKey::Digit1, "1", kPutDigit, kShiftToo},
    {Qt::Key_2, {}, GameKey::Digit2, "2", kPutDigit, kShiftToo},
    {Qt::Key_3, {}, GameKey::Digit3, "3", kPutDigit, kShiftToo},
    {Qt::Key_4, {}, GameKey::Digit4, "4", kPutDigit, kShiftToo},
    {Qt::Key_5, {}, GameKey::Digit5, "5", kPutDigit, kShiftToo},
    {Qt::Key_6, {}, GameKey::Digit6, "6", kPutDigit, kShiftToo},
    {Qt::Key_7, {}, GameKey::Digit7, "7", kPutDigit, kShiftToo},
    {Qt::Key_8, {}, GameKey::Digit8, "8", kPutDigit, kShiftToo},
    {Qt::Key_9, {}, GameKey::Digit9, "9", kPutDigit, kShiftToo},
    {Qt::Key_Delete, {}, GameKey::Clear, "Delete", kClearSlot, kShiftToo},
    {Qt::Key_Backspace, {}, GameKey::Clear, "Backspace", kClearSlot, kShiftToo},
    {Qt::Key_Return, {}, GameKey::Check, "Enter", kCheck, kShiftToo},
    {Qt::Key_Enter, {}, GameKey::Check, "Enter", kCheck, kShiftToo},
    {Qt::Key_Escape, {}, GameKey::Cancel, "Esc", "クリックで選んだタイルを放す", kShiftToo},
    {Qt::Key_H,
     {},
     GameKey::Hint,
     "H",
     "ヒント: タイルを一つ正しい枠へ (ﾀｲﾑｱﾀｯｸ中は使えない)",
     kShiftToo},
    {Qt::Key_Z, Qt::ControlModifier, GameKey::Undo, "Ctrl+Z", "タイルの最後の動きを元に戻す"},
    {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, GameKey::Redo, "Ctrl+Shift+Z", kRedo},
    {Qt::Key_Y, Qt::ControlModifier, GameKey::Redo, "Ctrl+Y", kRedo},
    {Qt::Key_C, Qt::ControlModifier, GameKey::CopyPuzzle, "Ctrl+C",
     "問題をコードと五つの式にしてクリップボードへコピーする"},
    {Qt::Key_V, Qt::ControlModifier, GameKey::PastePuzzle, "Ctrl+V",
     "クリップボードのコードの問題を出す (ﾀｲﾑｱﾀｯｸ中は使えない)"},
    {Qt::Key_E, {}, GameKey::ReadEquation, "E", "カーソルの式を読み上げる", kShiftToo},
    {Qt::Key_A, {}, GameKey::ReadEquations, "A", "五つの式を画面の順に読み上げる", kShiftToo},
    {Qt::Key_T, {}, GameKey::ReadStatus, "T", "時計と正解数を読み上げる", kShiftToo},
    {Qt::Key_Menu, {}, GameKey::Menu, "Menu", kMenu, kAnyModifier},
    {Qt::Key_F10, Qt::ShiftModifier, GameKey::Menu, "Shift+F10", kMenu},
    {Qt::Key_Plus, Qt::ControlModifier, GameKey::ZoomIn, "Ctrl++", kZoomIn, kShiftToo},
    {Qt::Key_Equal, Qt::ControlModifier, GameKey::ZoomIn, "Ctrl+=", kZoomIn, kShiftToo},
    {Qt::Key_Minus, Qt::ControlModifier, GameKey::ZoomOut, "Ctrl+-",
     "ウィンドウを一段小さく表示する", kShiftToo},
    {Qt::Key_0, Qt::ControlModifier, GameKey::ZoomReset, "Ctrl+0",
     "ウィンドウを元の大きさで表示する", kShiftToo},
    {Qt::Key_F1, {}, GameKey::Help, "F1", kHelp, kShiftToo},
    {Qt::Key_Question, Qt::ControlModifier, GameKey::Help, "Ctrl+?", kHelp, kShiftToo},
});

// What the mouse and a finger do: the window's own code reads them, the help lists them.
struct PointerRow {
    std::string_view name;
    std::string_view does;
};

inline constexpr auto kPointerActions = std::to_array<PointerRow>({
    {"左ボタンでドラッグ", "タイルを枠へ動かす (つかんだ点の下の枠に入り、ほかでは元の位置へ)"},
    {"クリック", "タイルを選び、次に枠か枠のタイルをクリックしてそこへ入れる"},
    {"右クリック", kMenu},
    {"Ctrl+ホイール", "ウィンドウを一段ずつ大きく、小さく表示する"},
    {"指でドラッグ", "タイルをマウスと同じように動かす"},
    {"指で0.5秒押さえる", kMenu},
});

// The game's key that a key press is, if it is one.
std::optional<GameKey> GameKeyOf(const QKeyEvent& event);

// One line of the help: the names of the keys or actions, and what they do.
struct HelpLine {
    std::vector<std::string_view> names;
    std::string_view does;
};

// The keys' lines in the table's order, then the mouse's and the finger's.
std::vector<HelpLine> HelpLines();

}  // namespace corvil::keys
