// Numbers as text: how the game reads a number from a text and writes one back.
#include "core/numeric_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace corvil {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

double LeadingNumber(std::string_view text) {
    std::size_t position = 0;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }
    const std::size_t numberStart = position;
    std::size_t digits = 0;
    while (position < text.size() && IsDigit(text[position])) {
        ++position;
        ++digits;
    }
    if (position < text.size() && text[position] == '.') {
        ++position;
        while (position < text.size() && IsDigit(text[position])) {
            ++position;
            ++digits;
        }
    }
    if (digits == 0) {
        return 0;
    }
    double magnitude = 0;
    const char* first = text.data() + numberStart;
    const char* last = text.data() + position;
    const auto result = std::from_chars(first, last, magnitude, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range) {
        // Out of range means too large when the whole part is not zero, and too small otherwise.
        const std::string_view number = text.substr(numberStart, position - numberStart);
        const std::string_view wholePart = number.substr(0, number.find('.'));
        const bool tooLarge = wholePart.find_first_not_of('0') != std::string_view::npos;
        magnitude = tooLarge ? std::numeric_limits<double>::infinity() : 0;
    }
    return negative ? -magnitude : magnitude;
}

std::string NumberText(float value) {
    if (value == 0) {
        return "0";  // also for -0, which is not negative
    }
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed);
    return std::string(buffer.data(), result.ptr);
}

std::string NumberText(std::int32_t value) {
    return std::to_string(value);
}

std::int32_t RoundToInt32(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    // The default rounding mode rounds halves to even.
    const double rounded = std::nearbyint(value);
    if (rounded <= lowest) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (rounded >= highest) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(rounded);
}

std::string TenthsAsSeconds(std::int32_t tenths) {
    const std::int64_t magnitude = std::llabs(std::int64_t{tenths});
    return (tenths < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." +
           std::to_string(magnitude % 10);
}

}  // namespace corvil
