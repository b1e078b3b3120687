// Tests of reading numbers from texts, writing them back and rounding them to 32-bit integers.
#include "core/numeric_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace corvil {
namespace {

// Pins down three conversions: LeadingNumber turns the start of a text into a double, RoundToInt32
// brings a double into the 32-bit range, and NumberText writes floats and 32-bit integers as text.
// Each test compares exact results, mostly from a table of inputs, and the last one chains the
// first two conversions. A text that starts with no number reads as 0, and a number too large for
// its type becomes infinity or the nearest end of the range.
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(LeadingNumber, ReadsTheDecimalNumberAtTheStartOfTheText) {
    // Covers where reading stops: "12.5.3" ends at the second point and gives 12.5, while " 5"
    // gives 0 because a leading space is not skipped. The last text is too small for a double and
    // falls to 0.
    const struct {
        std::string text;
        double expected;
    } cases[] = {
        {"", 0},
        {"7", 7},
        {"123.5", 123.5},
        {"-5", -5},
        {"+7", 7},
        {"-.5", -0.5},
        {"1.", 1},
        {"0012", 12},
        {"12abc", 12},
        {"12.5.3", 12.5},
        {"-7 ", -7},
        {"abc", 0},
        {".", 0},
        {"-", 0},
        {"+", 0},
        {"-x5", 0},
        {" 5", 0},
        {"99999999999999", 99999999999999.0},
        {"-99999999999", -99999999999.0},
        {"0." + std::string(400, '0') + "1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(LeadingNumber(c.text), c.expected);
    }
}

TEST(LeadingNumber, ADigitStringBeyondEveryDoubleReadsAsUnboundedWithItsSign) {
    // Stands for nearly 1e400, while the largest double is about 1.8e308.
    const std::string nines(400, '9');
    EXPECT_EQ(LeadingNumber(nines), kInfinity);
    EXPECT_EQ(LeadingNumber("-" + nines), -kInfinity);
    EXPECT_EQ(LeadingNumber(nines + ".5abc"), kInfinity);
    // Leading zeros do not make a small number large.
    EXPECT_EQ(LeadingNumber(std::string(400, '0') + "3"), 3);
}

TEST(NumberText, WritesFloatsInTheirShortestFormWithoutSignOrPointForWholeValues) {
    // 1e10 must come out in full although its exponent form is shorter, and -0 must lose its sign.
    const struct {
        float value;
        const char* expected;
    } cases[] = {
        {0.0f, "0"},
        {-0.0f, "0"},
        {7.0f, "7"},
        {-7.0f, "-7"},
        {-30.0f, "-30"},
        {123.0f, "123"},
        {10000.0f, "10000"},
        {16777216.0f, "16777216"},
        {1e10f, "10000000000"},
        {-1.5f, "-1.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(NumberText(c.value), c.expected);
    }
}

TEST(NumberText, WritesInt32sAsPlainDecimals) {
    // The largest int32 has no exact float, so these values need the integer overload.
    const struct {
        std::int32_t value;
        const char* expected;
    } cases[] = {
        {0, "0"}, {17, "17"}, {-9, "-9"}, {kInt32Max, "2147483647"}, {kInt32Min, "-2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(NumberText(c.value), c.expected);
    }
}

TEST(RoundToInt32, RoundsHalvesToEvenAndClampsToTheRange) {
    // Ties go to the even neighbour, so 123.5 and 124.5 both give 124. NaN compares false with any
    // bound, so clamping alone does not settle it; the result is 0.
    const struct {
        double value;
        std::int32_t expected;
    } cases[] = {
        {123.5, 124},
        {124.5, 124},
        {-2.5, -2},
        {-3.5, -4},
        {0.5, 0},
        {-0.5, 0},
        {2.4999, 2},
        {-2.6, -3},
        {2147483646.5, 2147483646},
        {2147483647.0, kInt32Max},
        {2147483647.4, kInt32Max},
        {2147483648.0, kInt32Max},
        {1e300, kInt32Max},
        {kInfinity, kInt32Max},
        {-2147483648.0, kInt32Min},
        {-2147483648.5, kInt32Min},
        {-2147483649.0, kInt32Min},
        {-1e300, kInt32Min},
        {-kInfinity, kInt32Min},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RoundToInt32(c.value), c.expected);
    }
}

// How a best time read from the settings file becomes a count of tenths.
TEST(RoundToInt32, OfALeadingNumberNeverOverflowsWhateverTheText) {
    // Converting a double outside the int32 range is undefined in C++, so the clamp has to come
    // first: 400 nines read as infinity and end at 2147483647.
    const struct {
        std::string text;
        std::int32_t expected;
    } cases[] = {
        {"123", 123},
        {"123.5", 124},
        {"124.5", 124},
        {"-5", -5},
        {"", 0},
        {"abc", 0},
        {"99999999999", kInt32Max},
        {"-99999999999", kInt32Min},
        {std::string(400, '9'), kInt32Max},
        {"-" + std::string(400, '9'), kInt32Min},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(RoundToInt32(LeadingNumber(c.text)), c.expected);
    }
}

}  // namespace
}  // namespace corvil
