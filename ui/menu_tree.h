// The popup menu's items, from top to bottom.
#pragma once

#include <array>
#include <string_view>

#include "core/texts.h"

namespace corvil::menu {

// A flat table describes the menu as a tree, each entry naming its parent. frmMenu::BuildMenu
// walks it once from front to back and looks parents up by name, so a submenu must stand before
// its own items.
enum class Kind { Command, Submenu, Separator };

struct Item {
    std::string_view name;
    std::string_view parent;
    std::string_view caption;
    Kind kind;
};

inline constexpr std::string_view kRoot = "mpop";
inline constexpr std::string_view kStartTimeAttack = "mTimeA";
inline constexpr std::string_view kStartDailyAttack = "mDailyA";
inline constexpr std::string_view kBestTime = "t";
inline constexpr std::string_view kRecords = "mRecords";
inline constexpr std::string_view kAbout = "mver";
inline constexpr std::string_view kEnd = "mend";

inline constexpr std::array<Item, 10> kTree{{
    {kStartTimeAttack, kRoot, "ﾀｲﾑｱﾀｯｸ開始", Kind::Command},
    {kStartDailyAttack, kRoot, text::kDailyAttackName, Kind::Command},
    {"tac", kRoot, "ﾀｲﾑｱﾀｯｸ時の最速秒数", Kind::Submenu},
    {kBestTime, "tac", "", Kind::Command},
    {"sep003", "tac", "-", Kind::Separator},
    {kRecords, "tac", "記録…", Kind::Command},
    {"sep002", kRoot, "-", Kind::Separator},
    {kAbout, kRoot, "バージョン情報", Kind::Command},
    {"sep001", kRoot, "-", Kind::Separator},
    {kEnd, kRoot, "終了", Kind::Command},
}};

}  // namespace corvil::menu
