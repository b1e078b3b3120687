// The fonts the windows ask for, and the faces Debian provides in their place.
#pragma once

#include <array>
#include <string_view>

namespace corvil::fonts {

struct FontSpec {
    std::string_view family;
    double points;
    bool bold;
};

// The face every control uses unless the layout names another: a Japanese Gothic, so that the
// instruction line fits its label.
inline constexpr FontSpec kDefault{"IPAPGothic", 9, false};
inline constexpr FontSpec kClock{"ＭＳ Ｐゴシック", 12, true};  // Label5 and Label6
// The locked board's notice: a point smaller, so that its line fits the band above the slots.
inline constexpr FontSpec kLockNotice{"IPAPGothic", 8, false};
// The records window's one face: every text of it, the chart's too, follows this size.
inline constexpr FontSpec kRecords{"IPAPGothic", 9, false};
inline constexpr FontSpec kAboutName{"ＭＳ Ｐ明朝", 12, true};
inline constexpr FontSpec kAboutVersion{"Times New Roman", 9.75, true};

struct Substitution {
    std::string_view requested;
    std::string_view provided;
};
inline constexpr std::array<Substitution, 3> kSubstitutions{{
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"Times New Roman", "Liberation Serif"},
}};

}  // namespace corvil::fonts
