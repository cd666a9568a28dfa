// The frame clock: one step every tick period against a steady clock, late steps skipped.
#pragma once
#include <cstdint>

#include "engine/screen_layout.h"

constexpr int64_t framePeriodNs = int64_t(tickPeriodMs) * 1000000;

// Nanoseconds of a steady clock, from an arbitrary start.
int64_t steadyNowNs();
// The deadline after due, once its frame is done at now: one period on, and past every
// deadline that fell while the frame was late, since late frames are not made up.
int64_t nextFrameDue(int64_t due, int64_t now);
// Sleeps until the deadline, or until fd (when not -1) has something to read or a
// signal arrives, whichever comes first.
void waitUntil(int64_t due, int fd);
