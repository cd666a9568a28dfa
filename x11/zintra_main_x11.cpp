// zintra, the saver as an X11 program and XScreenSaver hack: options, window, and the
// loop that steps the engine every 16 ms and presents what changed.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/monitor_seed.h"
#include "engine/saver.h"
#include "settings/settings.h"
#include "x11/end_signals.h"
#include "x11/frame_clock.h"
#include "x11/hack_options.h"
#include "x11/monitors_x11.h"
#include "x11/presentation_x11.h"
#include "x11/screen_layout.h"
#include "x11/window_x11.h"
#include "zintra_version.h"

namespace {

// What this program runs: a saver for each monitor of the root window (one for any
// other window), all drawing from one sheet, each shown in its area at one scale.
struct ShownSaver {
    Saver saver;
    ScreenArea area;
};
PictureSheet sheet;
ShownSaver shown[maxScreenAreas];
int shownCount = 0;
int32_t scale = 1;

int fail(const std::string& message)
{
    std::fprintf(stderr, "zintra: %s\n", message.c_str());
    return 1;
}

// Where the savers go: on the root window, one on each monitor the server lists (in
// its order, the primary first); on any other window, one over all of it.
int placeSavers(const DrawTarget& target, ScreenArea* areas)
{
    ScreenArea monitors[maxScreenAreas];
    const int listed =
        target.kind == drawRootWindow ? listScreenMonitors(hackWindow.display, monitors, maxScreenAreas) : 0;
    return placeScreenAreas(monitors, listed, 0, 0, hackWindow.width, hackWindow.height, areas);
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
    ScreenArea areas[maxScreenAreas];
    const int count = placeSavers(target, areas);
    if (!sheet.pixels && !unpackSheet(sheet)) {
        message = "no memory for the pictures";
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        const ScreenArea& a = areas[i];
        shown[i].area = a;
        if (!makeSaver(shown[i].saver, sheet, settings, monitorSeed(seed, i), (a.width + scale - 1) / scale,
                       (a.height + scale - 1) / scale)) {
            releaseSavers();
            message = "no memory for a " + std::to_string(a.width) + "x" + std::to_string(a.height) + " canvas";
            return 0;
        }
        shownCount = i + 1;
    }
    // One palette for all: the first saver's.
    if (!createPresentation(shown[0].saver, message)) {
        releaseSavers();
        return 0;
    }
    return 1;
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
    if (const int status = chooseDrawTarget(options, std::getenv("XSCREENSAVER_WINDOW"), target, message)) {
        std::fprintf(stderr, "zintra: %s\n", message.c_str());
        return status;
    }
    const WindowOpening opened = openHackWindow(target, options.display, message);
    if (opened == windowUnusable)
        return fail(message);
    if (opened == windowEndedEarly)
        return 0;
    scale = options.scale ? options.scale : resourceScale(hackWindow.display);
    // The Windows saver seeds from the millisecond clock.
    const uint32_t seed = options.seedGiven ? options.seed : uint32_t(steadyNowNs() / 1000000);
    if (!buildForWindow(target, options.settings, seed, message)) {
        releaseSheet(sheet);
        closeHackWindow();
        return fail(message);
    }

    uint64_t frames = 0;
    int64_t due = steadyNowNs();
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
            due = steadyNowNs();  // the new canvas shows at once
            continue;
        }
        if (events.exposed && frames > 0) {
            for (int i = 0; i < shownCount; ++i)
                presentWholeFrame(shown[i].saver, shown[i].area, scale);
            finishFrame();
        }
        const int64_t now = steadyNowNs();
        if (now < due) {
            waitUntil(due, ConnectionNumber(hackWindow.display));
            continue;
        }
        for (int i = 0; i < shownCount; ++i) {
            Saver& saver = shown[i].saver;
            composeNextFrame(saver);
            const ChangedRect* rects = nullptr;
            const int32_t count = changedFrameRegion(saver, &rects);
            presentRects(saver, shown[i].area, scale, rects, count);
        }
        finishFrame();
        ++frames;
        if (options.frames != 0 && frames >= options.frames)
            break;
        due = nextFrameDue(due, steadyNowNs());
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
    if (parseHackOptions(argc, argv, options, message)) {
        std::fprintf(stderr, "zintra: %s\nTry 'zintra --help'.\n", message.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(hackUsageText, stdout);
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
