// Numbers as text: how the game reads a number from a text and writes one back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvil {

// The decimal number at the start of `text` (an optional sign, digits, an optional fraction),
// or 0 when the text does not start with one; "" gives 0. Too many digits give an infinity.
double LeadingNumber(std::string_view text);

// The shortest decimal text of a number: "-" when negative, no "+", no spaces and no decimal
// point for whole values.
std::string NumberText(float value);
std::string NumberText(std::int32_t value);

// Tenths of a second as seconds with one decimal, as the history shows and exports them: 123
// gives "12.3", 5 gives "0.5", -15 gives "-1.5". (A time of the game itself is FormatTenths'.)
std::string TenthsAsSeconds(std::int32_t tenths);

// Rounds to the nearest 32-bit integer, halves to even. Values beyond the range are clamped to it
// and NaN gives 0, so that text read from a file can never overflow.
std::int32_t RoundToInt32(double value);

}  // namespace corvil
