// The POSIX programs' steady clock and their wait for a moment of it.
#pragma once
#include <cstdint>

// Nanoseconds of a steady clock, from an arbitrary start.
int64_t steadyNowNs();
// Microseconds of the same clock, as the saver session counts.
inline int64_t steadyNowUs() { return steadyNowNs() / 1000; }
// Sleeps until the deadline (steadyNowNs), or until fd (when not -1) has something to
// read or a signal arrives, whichever comes first.
void waitUntil(int64_t due, int fd);
