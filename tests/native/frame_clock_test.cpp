// The frame clock's deadlines: one period on when on time, late deadlines dropped, and
// the wait that ends at the deadline or when the connection has something to read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

#include "hack/frame_clock.h"

namespace {

// The front end's loop on a simulated clock: wait for the deadline, spend the frame's
// cost, take the next deadline. Returns when each frame started, for every frame that
// started within `span` of the first.
template <typename Cost>
std::vector<int64_t> frameStarts(int64_t start, int64_t span, Cost cost)
{
    std::vector<int64_t> starts;
    int64_t now = start, due = start;
    for (int frame = 0;; ++frame) {
        if (now < due)
            now = due;
        if (now >= start + span)
            return starts;
        starts.push_back(now);
        now += cost(frame);
        due = nextFrameDue(due, now);
    }
}

}  // namespace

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

// Over a hundred periods, frames start only on the period's grid and never closer than a
// period apart, however late one ran: a late frame costs the deadlines it overran, and
// the frames after it do not come in a burst to make them up.
TEST(FrameClock, LateFramesDropDeadlinesAndNeverCatchUp)
{
    const int64_t p = framePeriodNs, start = 123456789, span = 100 * p;
    const struct {
        const char* what;
        int64_t cost;       // of every frame
        int slowFrame;      // this frame costs slowCost instead; -1 for none
        int64_t slowCost;
        size_t frames;      // started within the span
    } cases[] = {
        {"every frame quick", 1000000, -1, 0, 100},
        {"every frame exactly a period", p, -1, 0, 100},
        {"every frame just over a period", p + 1, -1, 0, 50},
        {"every frame two and a half periods", 5 * p / 2, -1, 0, 34},
        {"one frame three and a half periods", 1000000, 10, 7 * p / 2, 97},
        {"one frame just over a period", 1000000, 10, p + 1, 99},
        {"the first frame four periods", 1000000, 0, 4 * p, 97},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int64_t> starts =
            frameStarts(start, span, [&](int frame) { return frame == c.slowFrame ? c.slowCost : c.cost; });
        EXPECT_EQ(starts.size(), c.frames);
        for (size_t k = 0; k < starts.size(); ++k) {
            EXPECT_EQ((starts[k] - start) % p, 0) << "frame " << k << " started off the grid";
            if (k > 0) {
                EXPECT_GE(starts[k] - starts[k - 1], p) << "frame " << k << " came early";
            }
        }
    }
}

// Lower bounds only: the loop relies on the wait not ending before the deadline, or it
// would spin, and on input ending it at once.
TEST(FrameClock, WaitEndsAtTheDeadlineOrWhenTheConnectionHasInput)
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
