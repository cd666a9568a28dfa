// How many engine ticks are due at a moment of the front end's steady clock: one every
// tick period, several at once where the front end wakes less often than that (a 30 Hz
// display), and none made up after a stall.
#pragma once
#include <cstdint>

#include "engine/screen_layout.h"

constexpr int64_t tickPeriodUs = int64_t(tickPeriodMs) * 1000;
// A wake this many ticks behind or more is a stall, not a slow display: the ticks it
// missed are dropped and the clock starts again from now. Eight keeps a display as slow
// as 10 Hz (six or seven ticks a frame) at full speed.
constexpr int32_t mostTicksAtOnce = 8;

struct TickClock {
    bool started;
    int64_t dueUs;  // when the next tick falls due
};

// The ticks due at nowUs, which are then taken: 0 before the next deadline, 1 at it, up
// to mostTicksAtOnce when the front end woke late; a first call starts the clock with
// one tick at once.
int32_t takeDueTicks(TickClock& clock, int64_t nowUs);
// When the next tick falls due; nowUs for a clock not started.
int64_t nextTickDueUs(const TickClock& clock, int64_t nowUs);
// The next call starts the clock again with a tick at once (after a rest, a rebuild).
void restartTickClock(TickClock& clock);
// The seed a run takes when none is given: the millisecond clock, as the Windows saver.
uint32_t seedFromClock(int64_t nowUs);
