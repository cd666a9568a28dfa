// The X11 whole-process check's baseline: zintra's own window and presentation handing
// the root window the whole unchanging frame every 16 ms, with no engine step at all.
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "engine/saver.h"
#include "settings/settings.h"
#include "posix/steady_clock.h"
#include "session/tick_clock.h"
#include "posix/hack_options.h"
#include "x11/presentation_x11.h"
#include "x11/window_x11.h"

namespace {
volatile std::sig_atomic_t endRequested = 0;
void requestEnd(int) { endRequested = 1; }
}  // namespace

int main()
{
    std::signal(SIGTERM, requestEnd);
    std::signal(SIGINT, requestEnd);
    std::string message;
    Settings settings;
    setDefaultSettings(settings);
    PictureSheet sheet = {};
    Saver saver = {};
    if (openHackWindow({drawRootWindow, 0}, "", message) != windowReady || !unpackSheet(sheet) ||
        !makeSaver(saver, sheet, settings, 1, hackWindow.width, hackWindow.height) ||
        !createPresentation(message)) {
        std::fprintf(stderr, "present_only_x11: %s\n", message.empty() ? "no memory" : message.c_str());
        return 1;
    }
    TickClock clock = {};
    while (!endRequested && !serveWindowEvents().end) {
        if (takeDueTicks(clock, steadyNowUs()) == 0) {
            waitUntil(nextTickDueUs(clock, steadyNowUs()) * 1000, ConnectionNumber(hackWindow.display));
            continue;
        }
        presentWholeFrame(saver, ScreenRect{0, 0, hackWindow.width, hackWindow.height}, 1);
        finishFrame();
    }
    destroyPresentation();
    releaseSaver(saver);
    releaseSheet(sheet);
    closeHackWindow();
    return 0;
}
