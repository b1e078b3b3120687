// The fixed texts that the puzzle and the time attack put on screen, and the words a screen reader
// says of them.
#pragma once

#include <string_view>

namespace corvil::text {

inline constexpr std::string_view kInstruction = "0～9の全ての数字を使って計算を成立させてください";
inline constexpr std::string_view kPlus = "＋";
inline constexpr std::string_view kMinus = "－";
inline constexpr std::string_view kEquals = "＝";
inline constexpr std::string_view kCorrectSuffix = "問正解";
inline constexpr std::string_view kTimeUp = "時間切れです";
inline constexpr std::string_view kNewRecordPrefix = "新記録！：";
inline constexpr std::string_view kThisTimePrefix = "今回の記録：";
inline constexpr std::string_view kSecondsSuffix = "秒";
inline constexpr std::string_view kNoBestTimeCaption = "--";
inline constexpr std::string_view kTimeOver = "timeover";

// What a screen reader says of the board. Equations are counted in the order they are read on
// the screen, left to right and top to bottom: "式1".
inline constexpr std::string_view kEquationWord = "式";
inline constexpr std::string_view kSideOf = "の";  // "式1の左"
inline constexpr std::string_view kLeftSide = "左";
inline constexpr std::string_view kRightSide = "右";
inline constexpr std::string_view kTileWord = "数字 ";  // "数字 3"
inline constexpr std::string_view kEmptySlot = "空き";
inline constexpr std::string_view kAtHome = "元の位置";
inline constexpr std::string_view kWhereSeparator = ": ";  // "数字 3: 元の位置", "式1の左: 空き"
inline constexpr std::string_view kChosen = ", 選択中";
inline constexpr std::string_view kLocked = "、ロック中";
inline constexpr std::string_view kBestTimeName = "最速: ";  // "最速: 41.2秒"
inline constexpr std::string_view kNoBestTimeName = "記録なし";
inline constexpr std::string_view kMenuName = "メニュー";
inline constexpr std::string_view kSubmenuCue = "サブメニュー、右矢印で開きます";

// What a screen reader is told after an operation: what a sighted player sees change.
inline constexpr std::string_view kPutInto = "に ";    // "式1の左に 3"
inline constexpr std::string_view kMovedTile = " を";  // "3 を式1の左へ"
inline constexpr std::string_view kMovedTo = "へ";
inline constexpr std::string_view kListSeparator = "、";
inline constexpr std::string_view kCorrect = "正解！ ";
inline constexpr std::string_view kNextPuzzle = "次の問題: ";
inline constexpr std::string_view kPuzzle = "問題: ";
inline constexpr std::string_view kBriefPlus = " 足して ";   // "式1 足して 11"
inline constexpr std::string_view kBriefMinus = " 引いて ";  // "式2 引いて -3"
inline constexpr std::string_view kNotSolved = "まだ成立していません";
inline constexpr std::string_view kAttackStarts = "開始";
// The daily attack's name as the menu, the records and the result line show it; a screen reader
// hears it in full-width katakana, which it reads as a word.
inline constexpr std::string_view kDailyAttackName = "今日のﾀｲﾑｱﾀｯｸ";
inline constexpr std::string_view kDailyAttack = "今日のタイムアタック ";  // "… 2027-01-03"
inline constexpr std::string_view kAttackOver = "タイムアタック終了";
inline constexpr std::string_view kLockedUntilClockStarts =
    "カウントダウン中は盤面を動かせません。時計が動き出すと新しい問題が出ます";
inline constexpr std::string_view kLockedUntilNextAttack =
    "タイルはロックされています。メニューから次のタイムアタックを始めると解除されます";
inline constexpr std::string_view kLockedUntilRestart =
    "タイルはロックされています。ゲームを起動し直すと解除されます";
inline constexpr std::string_view kEdge = "端です";
inline constexpr std::string_view kHint = "ヒント: ";  // "ヒント: 式2の左に 4"
inline constexpr std::string_view kHintSolved =
    "ヒント: もう解けています。チェックを押してください";
inline constexpr std::string_view kNoHintDuringAttack = "タイムアタック中はヒントを使えません";
inline constexpr std::string_view kUndone = "元に戻す: ";  // "元に戻す: 4 を元の位置へ"
inline constexpr std::string_view kRedone = "やり直し: ";
inline constexpr std::string_view kNothingToUndo = "元に戻す操作はありません";
inline constexpr std::string_view kNothingToRedo = "やり直す操作はありません";

// A puzzle shared by its code: the text copied, what a screen reader hears of the copy and of a
// paste, and why a paste deals nothing.
inline constexpr std::string_view kSharedPuzzleTitle = "Corvil 問題 ";  // "Corvil 問題 5F7T-6CBN"
inline constexpr std::string_view kSlotBox = "□";
inline constexpr std::string_view kPuzzleCopied = "問題をコピーしました: ";  // "…: 5F7T-6CBN"
inline constexpr std::string_view kPastedPuzzle = "貼り付けた問題: ";  // "…: 式1 足して 11、…"
inline constexpr std::string_view kNoPasteDuringAttack =
    "タイムアタック中は問題を貼り付けられません";
inline constexpr std::string_view kNoCodeOnClipboard = "クリップボードに問題のコードがありません";
inline constexpr std::string_view kCodeLength = "問題のコードは8文字です";
inline constexpr std::string_view kCodeCharacter = "問題のコードに使わない文字があります";
inline constexpr std::string_view kCodeMistyped =
    "問題のコードが正しくありません。打ち間違いか、入れ替わった文字があります";
inline constexpr std::string_view kCodeNamesNoPuzzle = "このコードの問題はありません";

}  // namespace corvil::text
