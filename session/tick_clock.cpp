// How many engine ticks are due at a moment of the front end's steady clock.
#include "session/tick_clock.h"

int32_t takeDueTicks(TickClock& clock, int64_t nowUs)
{
    if (!clock.started) {
        clock.started = true;
        clock.dueUs = nowUs + tickPeriodUs;
        return 1;
    }
    if (nowUs < clock.dueUs)
        return 0;
    const int64_t due = (nowUs - clock.dueUs) / tickPeriodUs + 1;
    if (due >= mostTicksAtOnce) {
        // A stall: one tick now, the rest dropped rather than raced through.
        clock.dueUs = nowUs + tickPeriodUs;
        return 1;
    }
    clock.dueUs += due * tickPeriodUs;
    return int32_t(due);
}

int64_t nextTickDueUs(const TickClock& clock, int64_t nowUs) { return clock.started ? clock.dueUs : nowUs; }

void restartTickClock(TickClock& clock) { clock.started = false; }

uint32_t seedFromClock(int64_t nowUs) { return uint32_t(uint64_t(nowUs / 1000)); }
