// The frame clock: one step every tick period against a steady clock, late steps skipped.
#include "hack/frame_clock.h"

#include <sys/select.h>

#include <chrono>

int64_t steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t nextFrameDue(int64_t due, int64_t now)
{
    const int64_t next = due + framePeriodNs;
    if (next >= now)
        return next;
    // Deadlines already behind now are dropped: the first one not yet passed.
    return next + (now - next + framePeriodNs - 1) / framePeriodNs * framePeriodNs;
}

void waitUntil(int64_t due, int fd)
{
    const int64_t left = due - steadyNowNs();
    if (left <= 0)
        return;
    fd_set readable;
    FD_ZERO(&readable);
    if (fd >= 0)
        FD_SET(fd, &readable);
    timeval timeout = {time_t(left / 1000000000), suseconds_t((left % 1000000000 + 999) / 1000)};
    (void)select(fd + 1, fd >= 0 ? &readable : nullptr, nullptr, nullptr, &timeout);
}
