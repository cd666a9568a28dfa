// One saver run on one screen, for every front end: the sheet, the instances and their
// places, the tick clock, when the run rests and what ends it. A front end is a driver:
// it lists its monitors, hands in its steady clock, reports what the user did and
// whether anything can be seen, and shows what each instance's frame changed.
//
//     SaverSession session = {};
//     openSession(session, settings, seed, rules);        // rules: fit, ending, --frames
//     placeSession(session, window, dpi, monitors, n, message);
//     while (!session.ended) {
//         ...wait until sessionWakeUs(session, now), or for events when it is -1...
//         for (int t = sessionTicksDue(session, now); t > 0; --t) {
//             composeSessionTick(session);
//             ...for each instance: changedFrame, and show it...
//         }
//     }
//     closeSession(session);
#pragma once
#include <cstdint>
#include <string>

#include "engine/saver.h"
#include "engine/screen_layout.h"
#include "session/ending.h"
#include "session/tick_clock.h"
#include "settings/settings.h"

// Why nothing of a run can be seen, as the front end reports it; while any holds, the
// run composes nothing and asks for no wake-up.
enum UnseenReason : uint32_t {
    displayOff = 1u,    // the display sleeps
    windowHidden = 2u,  // iconified, covered, a hidden page, a preview's hidden parent
};

// A frame the screen was handed and has not taken for this long means nothing of the
// run is being shown (a stopped compositor, an output switched off, a lock over it).
constexpr int64_t unansweredFrameRestUs = 100000;

struct SessionRules {
    FitRule fit;
    EndingRule ending;
    // Non-zero: each instance composes this many ticks, then the run keeps showing its
    // last frame, composing nothing, until it ends as any run does.
    uint64_t frameLimit;
};

struct SessionInstance {
    Saver saver;
    InstancePlace place;
    bool made;
    bool fresh;      // made by the last placeSession: the screen needs its whole frame
    uint64_t ticks;  // composed since it was made
};

struct SaverSession {
    Settings settings;
    SessionRules rules;
    uint32_t seed;
    PictureSheet sheet;
    SessionInstance instances[maxInstances];
    int32_t count;
    TickClock clock;
    PointerStart pointer;
    uint32_t unseen;       // UnseenReason bits
    bool frameUnanswered;  // a frame was handed over and not yet taken
    int64_t frameHandedUs;
    bool ended;            // input ended the run
};

// Unpacks the sheet. False, with nothing taken, when its memory could not be had.
bool openSession(SaverSession& session, const Settings& settings, uint32_t seed, const SessionRules& rules);
// The instances for a window and the monitors it covers (layOutInstances), each made for
// its place; an instance whose place is unchanged keeps running. False, with every
// instance released and message saying why, when a canvas could not be had.
bool placeSession(SaverSession& session, const ScreenRect& window, uint32_t windowDpi,
                  const ListedMonitor* monitors, int count, std::string& message);
// Releases every instance, so that the next placeSession makes them all anew.
void clearSessionInstances(SaverSession& session);
// Releases everything; harmless on a closed session.
void closeSession(SaverSession& session);

// Whether the run composes now: something can be seen, and some instance is below the
// frame limit.
bool sessionComposes(const SaverSession& session, int64_t nowUs);
// The ticks due at nowUs, taken: 0 while the run does not compose.
int32_t sessionTicksDue(SaverSession& session, int64_t nowUs);
// When the front end should wake for the next tick; -1 while the run does not compose
// (it waits for events alone), or while a frame is unanswered, the moment that makes
// the run rest.
int64_t sessionWakeUs(const SaverSession& session, int64_t nowUs);
// Every instance below the frame limit composes its next frame.
void composeSessionTick(SaverSession& session);
// Every instance's next changed rectangles are its whole frame (the screen lost them).
void markSessionWholeFramesChanged(SaverSession& session);

// A reason for being unseen began (true) or ended. Returns true when the run can be
// seen again after being unseen: the front end shows whole frames, and the motion goes
// on from where it stopped, without the ticks it missed.
bool noteUnseen(SaverSession& session, uint32_t reason, bool unseen);
// The front end handed the screen a frame, and the screen took it (a frame callback).
void noteFrameHanded(SaverSession& session, int64_t nowUs);
void noteFrameTaken(SaverSession& session, int64_t nowUs);
// The user's input, in device pixels for pointerAt; true (and ended set) when it ends
// the run.
bool noteUserInput(SaverSession& session, UserInput input, double x = 0, double y = 0);
