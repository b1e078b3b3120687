// Tests of the zoom steps: where each zoom key leads, and which stored texts name a zoom.
#include "core/zoom.h"

#include <gtest/gtest.h>

#include <string>

namespace corvil {
namespace {

// Checks three functions on whole percentages: ZoomedTo moves along the steps, ZoomFromSetting
// reads a stored text and ZoomSetting writes one. The tests share no state. Input that is no step
// is covered too: ZoomedTo brings 110 or 999 to a step, and ZoomFromSetting falls back to 100 on a
// text it does not accept.
TEST(ZoomedTo, EachKeyMovesOneStepAndStopsAtTheEnds) {
    const struct {
        int from;
        ZoomChange change;
        int expected;
    } cases[] = {
        {100, ZoomChange::In, 125},
        {125, ZoomChange::In, 150},
        {150, ZoomChange::In, 175},
        {175, ZoomChange::In, 200},
        {200, ZoomChange::In, 250},
        {250, ZoomChange::In, 300},
        {300, ZoomChange::In, 300},
        {300, ZoomChange::Out, 250},
        {250, ZoomChange::Out, 200},
        {200, ZoomChange::Out, 175},
        {175, ZoomChange::Out, 150},
        {150, ZoomChange::Out, 125},
        {125, ZoomChange::Out, 100},
        {100, ZoomChange::Out, 100},
        {300, ZoomChange::Reset, 100},
        {100, ZoomChange::Reset, 100},
        // Between steps or beyond them: the nearest step in the key's direction.
        {110, ZoomChange::In, 125},
        {110, ZoomChange::Out, 100},
        {50, ZoomChange::Out, 100},
        {50, ZoomChange::In, 100},
        {999, ZoomChange::Out, 300},
        {999, ZoomChange::In, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from) + ", change " +
                     std::to_string(static_cast<int>(c.change)));
        EXPECT_EQ(ZoomedTo(c.from, c.change), c.expected);
    }
}

TEST(ZoomedTo, ThreeStepsInFromTheLayoutsSizeReach175AndThreeOutComeBack) {
    int percent = kNormalZoom;
    // Each result feeds the next call: 100 goes to 125, 150 and 175, and the second loop returns
    // through the same steps.
    for (int step = 0; step < 3; ++step) {
        percent = ZoomedTo(percent, ZoomChange::In);
    }
    EXPECT_EQ(percent, 175);
    for (int step = 0; step < 3; ++step) {
        percent = ZoomedTo(percent, ZoomChange::Out);
    }
    EXPECT_EQ(percent, kNormalZoom);
}

TEST(ZoomFromSetting, OnlyAStepWrittenAsAPlainNumberIsAZoom) {
    // A number that is no step gives 100, not the nearest step: "301" reads as 100 although 300 is
    // one away. Leading zeros are accepted, so "0150" is 150.
    const struct {
        std::string text;
        int expected;
    } cases[] = {
        {"100", 100},   {"125", 125},
        {"150", 150},   {"175", 175},
        {"200", 200},   {"250", 250},
        {"300", 300},   {"0150", 150},
        {"", 100},  // missing
        {"abc", 100},   {"150abc", 100},
        {"150.0", 100}, {"+150", 100},
        {"1 50", 100},  {"-150", 100},  // malformed
        {"0", 100},     {"50", 100},
        {"110", 100},   {"301", 100},
        {"1000", 100},  {"99999999999999999999", 100},  // no step, or beyond every integer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(ZoomFromSetting(c.text), c.expected);
    }
}

TEST(ZoomSetting, EveryStepReadsBackAsItself) {
    // Runs over kZoomSteps itself, so a step added there is covered without a change here.
    for (const int percent : kZoomSteps) {
        EXPECT_EQ(ZoomFromSetting(ZoomSetting(percent)), percent);
    }
    // Pins the exact text, because the round trip alone would also hold for a zero-padded number.
    EXPECT_EQ(ZoomSetting(175), "175");
}

}  // namespace
}  // namespace corvil
