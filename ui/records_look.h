// The colours of the records window's chart.
#pragma once

#include <array>

#include "core/colour.h"

namespace corvil::records_look {

// The three parts of a bar, from the bottom: the time to the first answer, then to the second,
// then to the third. Dark, middle and light, so that they stay apart for colour-blind eyes too.
inline constexpr std::array<Rgb, 3> kSplitColours{{
    {0x1F, 0x4E, 0x79},
    {0x4A, 0x90, 0xC8},
    {0xA8, 0xCF, 0xEE},
}};
// The bar of an attack drawn without its splits.
inline constexpr Rgb kTotalColour{0x4A, 0x90, 0xC8};
inline constexpr Rgb kBestSoFarColour{0xD0, 0x40, 0x20};
inline constexpr Rgb kGridColour{0xDD, 0xDD, 0xDD};
// The mark above a daily attack's bar: far lighter than the best-so-far line, unlike the bars.
inline constexpr Rgb kDailyMarkColour{0xE8, 0xA0, 0x00};

}  // namespace corvil::records_look
