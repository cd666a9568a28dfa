// One saver run on one screen, for every front end.
#include "session/saver_session.h"

namespace {

// The area's position is left out, so an instance that merely moved keeps its saver.
bool samePlace(const InstancePlace& a, const InstancePlace& b)
{
    return a.area.width == b.area.width && a.area.height == b.area.height && a.scale == b.scale &&
           a.clientWidth == b.clientWidth && a.clientHeight == b.clientHeight && a.seed == b.seed;
}

void releaseInstance(SessionInstance& instance)
{
    if (instance.made)
        releaseSaver(instance.saver);
    instance = SessionInstance{};
}

bool belowLimit(const SaverSession& session, const SessionInstance& instance)
{
    // A limit of 0 means none. With a limit of 3, an instance composes at ticks 0, 1 and 2 and
    // then stops.
    return instance.made && (session.rules.frameLimit == 0 || instance.ticks < session.rules.frameLimit);
}

bool restsAt(const SaverSession& session, int64_t nowUs)
{
    return session.unseen != 0 ||
           (session.frameUnanswered && nowUs - session.frameHandedUs >= unansweredFrameRestUs);
}

}  // namespace

// Whatever the session held is overwritten, not released, so one still open must go through
// closeSession first. Success depends on unpacking the sheet, which placeSession then hands to
// each saver it makes.
bool openSession(SaverSession& session, const Settings& settings, uint32_t seed, const SessionRules& rules)
{
    session = SaverSession{};
    session.settings = settings;
    session.rules = rules;
    session.seed = seed;
    return unpackSheet(session.sheet);
}

bool placeSession(SaverSession& session, const ScreenRect& window, uint32_t windowDpi,
                  const ListedMonitor* monitors, int count, std::string& message)
{
    InstancePlace places[maxInstances];
    const int placed = layOutInstances(window, windowDpi, monitors, count, session.seed, places, session.rules.fit);
    // Places that are no longer laid out give up their savers before new ones are made.
    for (int i = placed; i < maxInstances; ++i)
        releaseInstance(session.instances[i]);
    for (int i = 0; i < placed; ++i) {
        SessionInstance& instance = session.instances[i];
        // A match by index keeps the saver and its tick count, so a new layout doesn't restart an
        // unchanged screen or its frame limit.
        if (instance.made && samePlace(instance.place, places[i])) {
            instance.place = places[i];  // it may have moved in the window
            instance.fresh = false;
            continue;
        }
        releaseInstance(instance);
        const InstancePlace& p = places[i];
        if (!makeSaver(instance.saver, session.sheet, session.settings, p.seed, p.clientWidth, p.clientHeight)) {
            // One failure drops every instance, also those kept from the previous layout, so the
            // session is left empty and not half placed.
            clearSessionInstances(session);
            message = "no memory for a " + std::to_string(p.area.width) + "x" + std::to_string(p.area.height) +
                      " canvas";
            return false;
        }
        instance.made = true;
        instance.fresh = true;
        instance.place = p;
        instance.ticks = 0;
    }
    session.count = placed;
    // The new canvases show at once.
    restartTickClock(session.clock);
    return true;
}

void clearSessionInstances(SaverSession& session)
{
    for (SessionInstance& instance : session.instances)
        releaseInstance(instance);
    session.count = 0;
}

void closeSession(SaverSession& session)
{
    clearSessionInstances(session);
    releaseSheet(session.sheet);
}

bool sessionComposes(const SaverSession& session, int64_t nowUs)
{
    if (restsAt(session, nowUs))
        return false;
    // One instance below its limit is enough to keep the session composing.
    for (int i = 0; i < session.count; ++i)
        if (belowLimit(session, session.instances[i]))
            return true;
    return false;
}

int32_t sessionTicksDue(SaverSession& session, int64_t nowUs)
{
    if (!sessionComposes(session, nowUs)) {
        // Whatever wakes it again goes on without the ticks it missed.
        restartTickClock(session.clock);
        return 0;
    }
    return takeDueTicks(session.clock, nowUs);
}

int64_t sessionWakeUs(const SaverSession& session, int64_t nowUs)
{
    // -1 means there is no time to wake for: the session rests or every instance has reached its
    // limit.
    if (!sessionComposes(session, nowUs))
        return -1;
    const int64_t due = nextTickDueUs(session.clock, nowUs);
    if (session.frameUnanswered) {
        const int64_t rest = session.frameHandedUs + unansweredFrameRestUs;
        // Waking no later than the start of the rest lets sessionTicksDue see it and restart the
        // clock.
        return rest < due ? rest : due;
    }
    return due;
}

void composeSessionTick(SaverSession& session)
{
    for (int i = 0; i < session.count; ++i) {
        SessionInstance& instance = session.instances[i];
        // An instance at its limit is skipped while the others go on.
        if (!belowLimit(session, instance))
            continue;
        composeNextFrame(instance.saver);
        ++instance.ticks;
    }
}

void markSessionWholeFramesChanged(SaverSession& session)
{
    for (int i = 0; i < session.count; ++i)
        if (session.instances[i].made)
            markWholeFrameChanged(session.instances[i].saver);
}

bool noteUnseen(SaverSession& session, uint32_t reason, bool unseen)
{
    const bool was = session.unseen != 0;
    // Reasons are bits that add up: with 1 and 2 set, clearing 1 leaves 2, and the session stays
    // unseen. Only clearing the last one restarts the clock and returns true.
    session.unseen = unseen ? session.unseen | reason : session.unseen & ~reason;
    if (!was || session.unseen != 0)
        return false;
    restartTickClock(session.clock);
    return true;
}

void noteFrameHanded(SaverSession& session, int64_t nowUs)
{
    // The time is that of the first unanswered frame, so handing over more frames doesn't put off
    // the rest.
    if (!session.frameUnanswered)
        session.frameHandedUs = nowUs;
    session.frameUnanswered = true;
}

void noteFrameTaken(SaverSession& session, int64_t nowUs)
{
    // Asked before the flag is cleared, because restsAt reads it. While a reason for being unseen
    // remains, the restart is left to noteUnseen.
    const bool rested = restsAt(session, nowUs) && session.unseen == 0;
    session.frameUnanswered = false;
    if (rested)
        restartTickClock(session.clock);
}

bool noteUserInput(SaverSession& session, UserInput input, double x, double y)
{
    // Once set, ended stays set, so later harmless input still returns true.
    if (inputEndsRun(session.rules.ending, session.pointer, input, x, y))
        session.ended = true;
    return session.ended;
}
