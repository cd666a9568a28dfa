// zintra, the saver as an X11 program and XScreenSaver hack: options, window, and the
// loop that steps the engine every 16 ms and presents what changed.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/saver.h"
#include "settings/settings.h"
#include "x11/end_signals.h"
#include "x11/frame_clock.h"
#include "x11/hack_options.h"
#include "x11/presentation_x11.h"
#include "x11/window_x11.h"
#include "zintra_version.h"

namespace {

// The one saver this program runs, and the sheet it draws from.
PictureSheet sheet;
Saver saver;

int fail(const std::string& message)
{
    std::fprintf(stderr, "zintra: %s\n", message.c_str());
    return 1;
}

// The engine for the window's current size, and the image that shows it.
int buildForWindow(const Settings& settings, uint32_t seed, std::string& message)
{
    if ((!sheet.pixels && !unpackSheet(sheet)) ||
        !makeSaver(saver, sheet, settings, seed, hackWindow.width, hackWindow.height)) {
        message = "no memory for a " + std::to_string(hackWindow.width) + "x" + std::to_string(hackWindow.height) +
                  " canvas";
        return 0;
    }
    if (!createPresentation(saver, message)) {
        releaseSaver(saver);
        return 0;
    }
    return 1;
}

void tearDownForWindow()
{
    destroyPresentation();
    releaseSaver(saver);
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
    // The Windows saver seeds from the millisecond clock.
    const uint32_t seed = options.seedGiven ? options.seed : uint32_t(steadyNowNs() / 1000000);
    if (!buildForWindow(options.settings, seed, message)) {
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
            if (!buildForWindow(options.settings, seed, message)) {
                releaseSheet(sheet);
                closeHackWindow();
                return fail(message);
            }
            due = steadyNowNs();  // the new canvas shows at once
            continue;
        }
        if (events.exposed && frames > 0)
            presentWholeFrame(saver);
        const int64_t now = steadyNowNs();
        if (now < due) {
            waitUntil(due, ConnectionNumber(hackWindow.display));
            continue;
        }
        composeNextFrame(saver);
        const ChangedRect* rects = nullptr;
        const int32_t count = changedFrameRects(saver, &rects);
        presentRects(saver, rects, count);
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
