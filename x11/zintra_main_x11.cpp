// zintra, the saver as an X11 program and XScreenSaver hack: options, window, and the
// loop that steps the engine every 16 ms and presents what changed.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/saver.h"
#include "engine/screen_layout.h"
#include "settings/settings.h"
#include "posix/end_signals.h"
#include "posix/steady_clock.h"
#include "present/frame_rate.h"
#include "session/tick_clock.h"
#include "x11/draw_target.h"
#include "x11/monitors_x11.h"
#include "x11/presentation_x11.h"
#include "x11/window_x11.h"
#include "zintra_version.h"

namespace {

// What this program runs: a saver for each monitor of the root window (one for any
// other window), all drawing from one sheet, each shown in its area at its scale.
struct ShownSaver {
    Saver saver;
    ScreenRect place;  // the instance's part of the window
    ScreenRect area;   // where its canvas shows: all of place, or a stretched canvas in its shape
    int32_t scale;
};
PictureSheet sheet;
ShownSaver shown[maxInstances];
int shownCount = 0;
uint32_t windowDpi = classicDpi;  // the X screen's one DPI, or the one --scale asks for
FrameRateMeter frameRate;          // --fps
uint8_t frameRateText[frameRateTextHeight * frameRateTextWidth];

int fail(const std::string& message)
{
    std::fprintf(stderr, "zintra: %s\n", message.c_str());
    return 1;
}

// Where the savers go: on the root window, one on each monitor the server lists (in
// its order, the primary first); on any other window, one over all of it.
int placeSavers(const DrawTarget& target, uint32_t seed, InstancePlace* places)
{
    ListedMonitor monitors[maxInstances];
    const int listed = target.kind == drawRootWindow
                           ? listScreenMonitors(hackWindow.display, windowDpi, monitors, maxInstances)
                           : 0;
    const ScreenRect window = {0, 0, hackWindow.width, hackWindow.height};
    return layOutInstances(window, windowDpi, monitors, listed, seed, places);
}

void releaseSavers()
{
    for (int i = 0; i < shownCount; ++i)
        releaseSaver(shown[i].saver);
    shownCount = 0;
}

// The savers for the window's current size and monitors, and the image that shows them.
int buildForWindow(const DrawTarget& target, const Settings& settings, uint32_t seed, std::string& message)
{
    InstancePlace places[maxInstances];
    const int count = placeSavers(target, seed, places);
    if (!sheet.pixels && !unpackSheet(sheet)) {
        message = "no memory for the pictures";
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        const InstancePlace& p = places[i];
        shown[i].place = p.area;
        shown[i].scale = p.scale;
        if (!makeSaver(shown[i].saver, sheet, settings, p.seed, p.clientWidth, p.clientHeight)) {
            releaseSavers();
            message = "no memory for a " + std::to_string(p.area.width) + "x" + std::to_string(p.area.height) +
                      " canvas";
            return 0;
        }
        const FrameView frame = saverFrame(shown[i].saver);
        shown[i].area = frame.stretched ? canvasShownArea(p.area, frame.width, frame.height) : p.area;
        shownCount = i + 1;
    }
    if (!createPresentation(message)) {
        releaseSavers();
        return 0;
    }
    // A window already shown gets no exposure: its margins are painted now.
    for (int i = 0; i < shownCount; ++i)
        presentBlackAround(shown[i].place, shown[i].area);
    return 1;
}

// --fps: the text of the rate last measured, drawn again only when it changes.
void drawFrameRate()
{
    drawFrameRateText(frameRate.tenths, brightestEntry(saverPalette()), 255, frameRateText, frameRateTextWidth);
}

// --fps: the rate in the lower left corner of each saver's area, its font pixels
// twice the saver's scale, where the area is tall and wide enough.
void showFrameRate()
{
    for (int i = 0; i < shownCount; ++i) {
        const ScreenRect& a = shown[i].area;
        const int32_t block = 2 * shown[i].scale;
        if (a.width < frameRateTextWidth * block || a.height < frameRateTextHeight * block)
            continue;
        presentOverlay(frameRateText, frameRateTextWidth, frameRateTextWidth, frameRateTextHeight, a.x,
                       a.y + a.height - frameRateTextHeight * block, block);
    }
}

void tearDownForWindow()
{
    destroyPresentation();
    releaseSavers();
}

int run(const HackOptions& options)
{
    std::string message;
    DrawTarget target;
    if (!chooseDrawTarget(options, std::getenv("XSCREENSAVER_WINDOW"), target, message)) {
        std::fprintf(stderr, "zintra: %s\n", message.c_str());
        return 2;
    }
    const WindowOpening opened = openHackWindow(target, options.display, message);
    if (opened == windowUnusable)
        return fail(message);
    if (opened == windowEndedEarly)
        return 0;
    windowDpi = options.scale ? dpiForScale(options.scale) : resourceDpi(hackWindow.display);
    const uint32_t seed = options.seedGiven ? options.seed : seedFromClock(steadyNowUs());
    if (!buildForWindow(target, options.settings, seed, message)) {
        releaseSheet(sheet);
        closeHackWindow();
        return fail(message);
    }

    uint64_t frames = 0;
    if (options.fps)
        drawFrameRate();
    TickClock clock = {};
    while (!endSignalCaught()) {
        const WindowEvents events = serveWindowEvents();
        if (events.end)
            break;
        if (events.resized) {
            // The same size rule for the new client area, from the same seed.
            tearDownForWindow();
            if (!buildForWindow(target, options.settings, seed, message)) {
                releaseSheet(sheet);
                closeHackWindow();
                return fail(message);
            }
            restartTickClock(clock);  // the new canvas shows at once
            continue;
        }
        if (events.exposed) {
            for (int i = 0; i < shownCount; ++i) {
                presentBlackAround(shown[i].place, shown[i].area);
                if (frames > 0)
                    presentWholeFrame(shown[i].saver, shown[i].area, shown[i].scale);
            }
            if (options.fps && frames > 0)
                showFrameRate();
            finishFrame();
        }
        // Iconified or covered, as the Windows saver with the display off: no steps and
        // no drawing until the window shows again, which exposes it.
        if (hackWindowHidden()) {
            waitForWindowEvents();
            restartTickClock(clock);
            continue;
        }
        const int64_t now = steadyNowUs();
        if (takeDueTicks(clock, now) == 0) {
            waitUntil(nextTickDueUs(clock, now) * 1000, ConnectionNumber(hackWindow.display));
            continue;
        }
        for (int i = 0; i < shownCount; ++i) {
            Saver& saver = shown[i].saver;
            composeNextFrame(saver);
            const ChangedRect* rects = nullptr;
            const int32_t count = changedFrame(saver, ChangedShape::exactRegion, &rects);
            presentRects(saver, shown[i].area, shown[i].scale, rects, count);
        }
        if (options.fps) {
            if (noteFrame(frameRate, steadyNowNs()))
                drawFrameRate();
            showFrameRate();
        }
        finishFrame();
        ++frames;
        if (options.frames != 0 && frames >= options.frames)
            break;
    }
    tearDownForWindow();
    releaseSheet(sheet);
    closeHackWindow();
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
    const int status = run(options);
    // Ended by SIGTERM or SIGINT: by that signal, as the daemon expects of a hack.
    endByCaughtSignal();
    return status;
}
