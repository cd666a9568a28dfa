// zintra, the saver as an X11 program and XScreenSaver hack: a driver of the saver
// session. It lists the root's monitors, hands the session its clock, the user's input
// on its own window and whether that window can be seen, and shows what each tick
// changed.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/saver.h"
#include "engine/screen_layout.h"
#include "posix/end_signals.h"
#include "posix/hack_options.h"
#include "posix/steady_clock.h"
#include "present/frame_rate.h"
#include "session/saver_session.h"
#include "settings/settings.h"
#include "x11/draw_target.h"
#include "x11/monitors_x11.h"
#include "x11/presentation_x11.h"
#include "x11/window_x11.h"
#include "zintra_version.h"

namespace {

// Everything one run of the hack holds, handed to every step: a saver on each monitor
// of the root window (one for any other window), all drawing from the session's sheet,
// each shown in its place at its scale.
struct X11Hack {
    DrawTarget target;
    HackWindow window;
    Presentation presentation;
    SaverSession session;
    uint32_t windowDpi;  // the X screen's one DPI, or the one --scale asks for
    bool fps;
    FrameRateMeter frameRate;
    uint8_t frameRateText[frameRateTextHeight * frameRateTextWidth];
};

int fail(const std::string& message)
{
    std::fprintf(stderr, "zintra: %s\n", message.c_str());
    return 1;
}

// The savers for the window's current size and monitors (on the root, one on each
// monitor the server lists; on any other window, one over all of it), and the image
// that shows them.
bool buildForWindow(X11Hack& hack, std::string& message)
{
    ListedMonitor monitors[maxInstances];
    const int listed = hack.target.kind == drawRootWindow
                           ? listScreenMonitors(hack.window.display, hack.windowDpi, monitors, maxInstances)
                           : 0;
    const ScreenRect window = {0, 0, hack.window.width, hack.window.height};
    if (!placeSession(hack.session, window, hack.windowDpi, monitors, listed, message))
        return false;
    if (!createPresentation(hack.window, hack.presentation, message)) {
        clearSessionInstances(hack.session);
        return false;
    }
    // A window already shown gets no exposure: its margins are painted now.
    for (int i = 0; i < hack.session.count; ++i) {
        const InstancePlace& place = hack.session.instances[i].place;
        presentBlackAround(hack.window, hack.presentation, place.area, place.shown);
    }
    return true;
}

// --fps: the text of the rate last measured, drawn again only when it changes.
void drawFrameRate(X11Hack& hack)
{
    drawFrameRateText(hack.frameRate.tenths, brightestEntry(saverPalette()), 255, hack.frameRateText,
                      frameRateTextWidth);
}

// --fps: the rate in the lower left corner of each saver's area, its font pixels
// twice the saver's scale, where the area is tall and wide enough.
void showFrameRate(X11Hack& hack)
{
    for (int i = 0; i < hack.session.count; ++i) {
        const InstancePlace& place = hack.session.instances[i].place;
        const ScreenRect& a = place.shown;
        const int32_t block = 2 * place.scale;
        if (a.width < frameRateTextWidth * block || a.height < frameRateTextHeight * block)
            continue;
        presentOverlay(hack.window, hack.presentation, hack.frameRateText, frameRateTextWidth, frameRateTextWidth,
                       frameRateTextHeight, a.x, a.y + a.height - frameRateTextHeight * block, block);
    }
}

// The window lost what it showed: the margins, and each frame composed so far.
void showAgain(X11Hack& hack)
{
    bool anyShown = false;
    for (int i = 0; i < hack.session.count; ++i) {
        const SessionInstance& instance = hack.session.instances[i];
        presentBlackAround(hack.window, hack.presentation, instance.place.area, instance.place.shown);
        if (instance.ticks > 0) {
            presentWholeFrame(hack.window, hack.presentation, instance.saver, instance.place.shown,
                              instance.place.scale);
            anyShown = true;
        }
    }
    if (hack.fps && anyShown)
        showFrameRate(hack);
    finishFrame(hack.window);
}

// One tick: every instance below the frame limit composes, and what it changed goes to
// the window before the next tick writes the image again.
void composeAndShowTick(X11Hack& hack)
{
    SaverSession& session = hack.session;
    uint64_t before[maxInstances];
    for (int i = 0; i < session.count; ++i)
        before[i] = session.instances[i].ticks;
    composeSessionTick(session);
    for (int i = 0; i < session.count; ++i) {
        SessionInstance& instance = session.instances[i];
        if (instance.ticks == before[i])
            continue;
        const ChangedRect* rects = nullptr;
        const int32_t count = changedFrame(instance.saver, ChangedShape::exactRegion, &rects);
        presentRects(hack.window, hack.presentation, instance.saver, instance.place.shown, instance.place.scale,
                     rects, count);
    }
    if (hack.fps) {
        if (noteFrame(hack.frameRate, steadyNowNs()))
            drawFrameRate(hack);
        showFrameRate(hack);
    }
    finishFrame(hack.window);
}

void closeHack(X11Hack& hack)
{
    destroyPresentation(hack.window, hack.presentation);
    closeSession(hack.session);
    closeHackWindow(hack.window);
}

int run(X11Hack& hack, const HackOptions& options)
{
    std::string message;
    if (!chooseDrawTarget(options, std::getenv("XSCREENSAVER_WINDOW"), hack.target, message)) {
        std::fprintf(stderr, "zintra: %s\n", message.c_str());
        return 2;
    }
    const WindowOpening opened = openHackWindow(hack.window, hack.target, options.display, message);
    if (opened == windowUnusable)
        return fail(message);
    if (opened == windowEndedEarly)
        return 0;
    hack.windowDpi = options.scale ? dpiForScale(options.scale) : resourceDpi(hack.window.display);
    hack.fps = options.fps;
    const uint32_t seed = options.seedGiven ? options.seed : seedFromClock(steadyNowUs());
    const SessionRules rules = {FitRule::keepShape, EndingRule{false}, options.frames};
    if (!openSession(hack.session, options.settings, seed, rules)) {
        closeHackWindow(hack.window);
        return fail("no memory for the pictures");
    }
    if (!buildForWindow(hack, message)) {
        closeHack(hack);
        return fail(message);
    }
    if (hack.fps)
        drawFrameRate(hack);

    SaverSession& session = hack.session;
    while (!endSignalCaught()) {
        const WindowEvents events = serveWindowEvents(hack.window, session);
        if (events.end || session.ended)
            break;
        if (events.resized) {
            // The same rule for the new client area, from the same seed and tick 1.
            destroyPresentation(hack.window, hack.presentation);
            clearSessionInstances(session);
            if (!buildForWindow(hack, message)) {
                closeHack(hack);
                return fail(message);
            }
            continue;
        }
        if (events.exposed)
            showAgain(hack);
        const int64_t now = steadyNowUs();
        const int32_t due = sessionTicksDue(session, now);
        if (due == 0) {
            // Resting (hidden, or every instance at its frame limit) waits for events alone.
            const int64_t wake = sessionWakeUs(session, now);
            if (wake < 0)
                waitForWindowEvents(hack.window);
            else
                waitUntil(wake * 1000, ConnectionNumber(hack.window.display));
            continue;
        }
        for (int32_t t = 0; t < due; ++t)
            composeAndShowTick(hack);
    }
    closeHack(hack);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    HackOptions options;
    std::string message;
    if (!parseHackOptions(argc, argv, hackX11, options, message)) {
        std::fprintf(stderr, "zintra: %s\nTry 'zintra --help'.\n", message.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(hackUsage(hackX11).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("zintra %s\n", ZINTRA_VERSION);
        return 0;
    }
    catchEndSignals();
    X11Hack hack = {};
    const int status = run(hack, options);
    // Ended by SIGTERM or SIGINT: by that signal, as the daemon expects of a hack.
    endByCaughtSignal();
    return status;
}
