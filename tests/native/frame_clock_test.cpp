// The frame clock's deadlines: one period on when on time, late deadlines dropped.
#include <gtest/gtest.h>

#include "x11/frame_clock.h"

TEST(FrameClock, NextDeadlineSkipsThoseAlreadyPast)
{
    const int64_t p = framePeriodNs, due = 1000 * p;
    const struct {
        int64_t now;
        int64_t want;
    } cases[] = {
        {due + 1, due + p},              // the frame took no time
        {due + p - 1, due + p},          // nearly a whole period
        {due + p, due + p},              // the next one falls due just now
        {due + p + 1, due + 2 * p},      // one deadline missed: not made up
        {due + 5 * p / 2, due + 3 * p},  // two and a half periods late
        {due + 10 * p, due + 10 * p},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextFrameDue(due, c.now), c.want) << (c.now - due);
}

TEST(FrameClock, SteadyClockNeverRunsBackwards)
{
    int64_t before = steadyNowNs();
    for (int i = 0; i < 1000; ++i) {
        const int64_t now = steadyNowNs();
        ASSERT_GE(now, before);
        before = now;
    }
}
