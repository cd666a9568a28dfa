// The POSIX programs' steady clock and their wait for a moment of it.
#include "posix/steady_clock.h"

#include <sys/select.h>

#include <chrono>

int64_t steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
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
