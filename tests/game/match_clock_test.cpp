/*
 * Checks the match clock's two calculations on plain numbers, without a device or a match: the
 * label for the time left, and the panel's pulse.
 */
#include <limits>

#include <gtest/gtest.h>

#include "fighters/match_clock.hpp"

namespace {

// Seconds are rounded after the minutes are split off, without a carry: 119.98 is one minute and
// 59.98 seconds, hence 01:60. At 0.4 the label is still 00:00; GAME OVER starts at exactly zero.
TEST(MatchClock, LabelReadsMinutesAndRoundedSeconds) {
    const struct {
        float left;
        const char* text;
    } cases[] = {
        {119.98f, "01:60"},  {65.0f, "01:05"},     {60.0f, "01:00"},
        {9.2f, "00:09"},     {10.0f, "00:10"},     {0.4f, "00:00"},
        {0.0f, "GAME OVER"}, {-0.5f, "GAME OVER"}, {-30.0f, "GAME OVER"},
    };
    for (const auto& c : cases) EXPECT_EQ(match_clock::label(c.left), c.text) << c.left;
}

TEST(MatchClock, PanelPulsesEveryTenSecondsThenStaysOpenForTheLastTwenty) {
    const struct {
        float left, tick;
        match_clock::Pulse pulse;
        float tickAfter;
    } cases[] = {
        {100.0f, 10.5f, match_clock::Pulse::Open, 0.0f},
        {100.0f, 9.0f, match_clock::Pulse::None, 9.0f},
        {20.0f, 11.0f, match_clock::Pulse::None, 11.0f},  // exactly 20: neither branch
        {19.9f, 0.3f, match_clock::Pulse::HoldOpen, 0.0f},
        {-1.0f, 0.3f, match_clock::Pulse::HoldOpen, 0.0f},
    };
    for (const auto& c : cases) {
        // A copy, because pulse() changes the tick it is given: back to 0 when it opens or holds
        // the panel, untouched for None.
        float tick = c.tick;
        EXPECT_EQ(match_clock::pulse(c.left, tick), c.pulse) << c.left;
        EXPECT_EQ(tick, c.tickAfter) << c.left;
    }
}

TEST(MatchClock, WithoutATimeLimitTheLabelNeverEnds) {
    EXPECT_NE(match_clock::label(std::numeric_limits<float>::max()), "GAME OVER");
}

}  // namespace
