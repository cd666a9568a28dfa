// The X11 whole-process check's baseline: zintra's own window, session and presentation
// handing the root window the whole unchanging frame every tick, with no engine step at
// all.
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "engine/saver.h"
#include "posix/hack_options.h"
#include "posix/steady_clock.h"
#include "session/saver_session.h"
#include "settings/settings.h"
#include "x11/presentation_x11.h"
#include "x11/window_x11.h"

namespace {

// The loop in main reads this on each pass, so a signal ends the run through the ordinary teardown
// rather than inside the handler.
volatile std::sig_atomic_t endRequested = 0;  // a signal handler's only way out
void requestEnd(int) { endRequested = 1; }

struct PresentOnly {
    HackWindow window;
    Presentation presentation;
    SaverSession session;
};

}  // namespace

int main()
{
    std::signal(SIGTERM, requestEnd);
    std::signal(SIGINT, requestEnd);
    std::string message;
    Settings settings;
    setDefaultSettings(settings);
    // Empty braces zero all three parts before any of them is opened.
    PresentOnly run = {};
    const SessionRules rules = {FitRule::keepShape, EndingRule{false}, 0};
    if (openHackWindow(run.window, {drawRootWindow, 0}, "", message) != windowReady) {
        std::fprintf(stderr, "present_only_x11: %s\n", message.c_str());
        return 1;
    }
    const ScreenRect whole = {0, 0, run.window.width, run.window.height};
    // The order matters: the session is opened, then placed over the whole window, then the
    // presentation is made, and the first failure skips the rest.
    if (!openSession(run.session, settings, 1, rules) ||
        !placeSession(run.session, whole, classicDpi, nullptr, 0, message) ||
        !createPresentation(run.window, run.presentation, message)) {
        // openSession is not given message, so when it fails the text is still empty and "no
        // memory" is printed instead.
        std::fprintf(stderr, "present_only_x11: %s\n", message.empty() ? "no memory" : message.c_str());
        return 1;
    }
    const SessionInstance& instance = run.session.instances[0];
    while (!endRequested && !serveWindowEvents(run.window, run.session).end) {
        // Only zero or not matters here: however many ticks are due, one pass presents one frame.
        const int32_t due = sessionTicksDue(run.session, steadyNowUs());
        if (due == 0) {
            // Microseconds times 1000 give nanoseconds: 16000 becomes 16000000. After the wait the
            // loop serves window events again before it asks for ticks.
            waitUntil(sessionWakeUs(run.session, steadyNowUs()) * 1000, ConnectionNumber(run.window.display));
            continue;
        }
        presentWholeFrame(run.window, run.presentation, instance.saver, instance.place.shown, instance.place.scale);
        finishFrame(run.window);
    }
    // Teardown runs backwards from setup; the window goes last because destroyPresentation still
    // takes it.
    destroyPresentation(run.window, run.presentation);
    closeSession(run.session);
    closeHackWindow(run.window);
    return 0;
}
