// The tick clock: ticks per second whatever the front end's wake rate, a stall dropped
// rather than raced through; and the POSIX wait that ends at a deadline or on input.
#include <gtest/gtest.h>

#include <unistd.h>

#include "posix/steady_clock.h"
#include "session/tick_clock.h"

namespace {

// A front end woken every wakeUs (a display's animation frames, a timer) for a second of
// its clock, with an optional stall: how many ticks it was told to compose, and when it
// last woke.
struct WakeRun {
    int64_t ticks;
    int64_t lastWakeUs;
};
WakeRun runForASecond(int64_t wakeUs, int64_t stallAtUs = -1, int64_t stallUs = 0)
{
    TickClock clock = {};
    WakeRun run = {0, 0};
    for (int64_t now = 0; now < 1000000; now += wakeUs) {
        if (stallAtUs >= 0 && now >= stallAtUs && now < stallAtUs + wakeUs)
            now += stallUs;
        run.ticks += takeDueTicks(clock, now);
        run.lastWakeUs = now;
    }
    return run;
}

}  // namespace

TEST(TickClock, EveryTickFallsDueAtAnyWakeRate)
{
    // A tick at 0 and one every period up to the last wake: 62.5 a second, whether the
    // front end wakes far more often than a tick or six times less.
    const struct {
        const char* what;
        int64_t wakeUs;
    } cases[] = {
        {"a 16 ms timer", 16000}, {"a 1 ms poll", 1000}, {"144 Hz", 6944}, {"240 Hz", 4167},
        {"60 Hz", 16667},         {"50 Hz", 20000},      {"30 Hz", 33333}, {"24 Hz", 41667},
        {"10 Hz", 100000},
    };
    for (const auto& c : cases) {
        const WakeRun run = runForASecond(c.wakeUs);
        EXPECT_EQ(run.ticks, run.lastWakeUs / tickPeriodUs + 1) << c.what;
        EXPECT_GE(run.ticks, 57) << c.what;
    }
}

TEST(TickClock, TicksFallDueOnePeriodApartAndAStallIsNotMadeUp)
{
    TickClock clock = {};
    EXPECT_EQ(takeDueTicks(clock, 5000), 1);  // the first tick at once
    EXPECT_EQ(nextTickDueUs(clock, 5000), 5000 + tickPeriodUs);
    EXPECT_EQ(takeDueTicks(clock, 5000 + tickPeriodUs - 1), 0);
    EXPECT_EQ(takeDueTicks(clock, 5000 + tickPeriodUs), 1);
    // Two periods and a bit later: the display is slow, two ticks now.
    EXPECT_EQ(takeDueTicks(clock, 5000 + 3 * tickPeriodUs + 10), 2);
    EXPECT_EQ(nextTickDueUs(clock, 0), 5000 + 4 * tickPeriodUs);
    // A second later: one tick, and the clock goes on from now.
    const int64_t late = 5000 + 4 * tickPeriodUs + 1000000;
    EXPECT_EQ(takeDueTicks(clock, late), 1);
    EXPECT_EQ(nextTickDueUs(clock, 0), late + tickPeriodUs);
    // Just under a stall still catches up; at it, the missed ticks are dropped.
    const int64_t due = nextTickDueUs(clock, 0);
    EXPECT_EQ(takeDueTicks(clock, due + (mostTicksAtOnce - 1) * tickPeriodUs - 1), mostTicksAtOnce - 1);
    const int64_t next = nextTickDueUs(clock, 0);
    EXPECT_EQ(takeDueTicks(clock, next + (mostTicksAtOnce - 1) * tickPeriodUs), 1);
    // A restart ticks at once again.
    restartTickClock(clock);
    EXPECT_EQ(nextTickDueUs(clock, 777), 777);
    EXPECT_EQ(takeDueTicks(clock, 777), 1);
    // Over a whole second with a half-second stall: about half the ticks, not all.
    EXPECT_LE(runForASecond(16667, 300000, 500000).ticks, 36);
}

TEST(TickClock, TheSeedIsTheMillisecondClock)
{
    EXPECT_EQ(seedFromClock(0), 0u);
    EXPECT_EQ(seedFromClock(1999), 1u);
    EXPECT_EQ(seedFromClock(int64_t(0x100000005) * 1000 + 7), 5u);  // wraps at 32 bits
}

// Lower bounds only: the loop relies on the wait not ending before the deadline, or it
// would spin, and on input ending it at once.
TEST(SteadyClock, WaitEndsAtTheDeadlineOrWhenTheConnectionHasInput)
{
    int quiet[2], busy[2];
    ASSERT_EQ(pipe(quiet), 0);
    ASSERT_EQ(pipe(busy), 0);
    ASSERT_EQ(write(busy[1], "x", 1), 1);
    const int64_t ms = 1000000;
    const struct {
        const char* what;
        int64_t ahead;  // of the deadline, from now
        int fd;
        bool untilDeadline;
    } cases[] = {
        {"a deadline already past", -10 * ms, -1, true},
        {"no connection", 20 * ms + 500, -1, true},
        {"a connection with nothing to read", 20 * ms + 500, quiet[0], true},
        {"a connection with input", 60000 * ms, busy[0], false},
    };
    for (const auto& c : cases) {
        const int64_t due = steadyNowNs() + c.ahead;
        waitUntil(due, c.fd);
        const int64_t now = steadyNowNs();
        if (c.untilDeadline)
            EXPECT_GE(now, due) << c.what;
        else
            EXPECT_LT(now, due - 30000 * ms) << c.what;
    }
    for (int fd : {quiet[0], quiet[1], busy[0], busy[1]})
        close(fd);
}
