// The texts of the windows and the menu, exactly as the player sees them.
#pragma once

#include <array>
#include <string_view>

#include "core/time_attack.h"

namespace corvil::caption {

inline constexpr std::string_view kApplication = "Corvil";  // also the title of every message
inline constexpr std::string_view kCheck = "チェック";
inline constexpr std::string_view kNext = "次>";
// The end of a daily attack: the button beside OK, and what a screen reader hears when it copies.
inline constexpr std::string_view kCopyResult = "結果をコピー";
inline constexpr std::string_view kResultCopied = "結果をクリップボードにコピーしました";

inline constexpr std::string_view kAboutTitle = "バージョン情報";
inline constexpr std::string_view kAboutName = "Corvil";
inline constexpr std::string_view kAboutVersion = "Version 1.0.0";
inline constexpr std::string_view kAboutOk = "OK";
inline constexpr std::string_view kAboutNotice = "© 2026 Corvil developers";

// The list of keys that F1 opens.
inline constexpr std::string_view kHelpTitle = "操作方法";
inline constexpr std::string_view kHelpKeyColumn = "キー・操作";
inline constexpr std::string_view kHelpDoesColumn = "すること";

// A tile's tooltip while the tiles are locked: in an attack's countdown, after a won attack until
// the next one starts, and after a time-out, when no attack can start again, for the rest of the
// run.
inline constexpr std::string_view kCountdownTileToolTip =
    "カウントダウン中はタイルを動かせません。時計が動き出すと新しい問題が出ます。";
inline constexpr std::string_view kLockedTileToolTip =
    "タイルはロックされています。次のﾀｲﾑｱﾀｯｸが始まるまで動かせません。\n"
    "右クリックかメニューキーで開くメニューの「ﾀｲﾑｱﾀｯｸ開始」で始められます。";
inline constexpr std::string_view kTimedOutTileToolTip =
    "タイルはロックされています。時間切れの後は、ゲームを起動し直すまで動かせません。";

// What the window says of the tiles for each reason they are locked: on the board itself, without
// hovering (why, and what ends it), and in a tile's tooltip.
struct LockTexts {
    TileLock lock;
    std::string_view notice;
    std::string_view toolTip;
};
inline constexpr auto kLockTexts = std::to_array<LockTexts>({
    {TileLock::Free, "", ""},
    {TileLock::UntilClockStarts, "カウントダウン中: 時計が動き出すまでロック中",
     kCountdownTileToolTip},
    {TileLock::UntilNextAttack, "ﾀｲﾑｱﾀｯｸ終了: 次のﾀｲﾑｱﾀｯｸ開始までロック中", kLockedTileToolTip},
    {TileLock::UntilRestart, "時間切れ: ゲームを起動し直すまでロック中", kTimedOutTileToolTip},
});

constexpr const LockTexts& TextsOfLock(TileLock lock) {
    for (const LockTexts& texts : kLockTexts) {
        if (texts.lock == lock) {
            return texts;
        }
    }
    return kLockTexts[0];
}

}  // namespace corvil::caption
