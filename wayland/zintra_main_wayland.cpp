// zintra-wayland, the saver on every output of a Wayland compositor: options, one saver
// for each output by the screen-layout rule, and the loop that steps them every 16 ms
// and commits what changed when the compositor asks for a frame.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/saver.h"
#include "engine/screen_layout.h"
#include "posix/end_signals.h"
#include "posix/steady_clock.h"
#include "session/tick_clock.h"
#include "wayland/client_wayland.h"
#include "wayland/output_surface_wayland.h"
#include "posix/hack_options.h"
#include "zintra_version.h"

namespace {

PictureSheet sheet;  // unpacked once, shared by every output's saver

int fail(int status, const std::string& message)
{
    std::fprintf(stderr, "zintra-wayland: %s\n", message.c_str());
    return status;
}

bool shown(const WaylandOutput& o) { return o.surface && o.configured && o.described && !o.closed && !o.removed; }

// The outputs as monitors in the layout's bounding box, each as large as its buffer, at
// the DPI of its scale (or the one --scale asks for); each output then takes its place.
int layOutOutputs(const HackOptions& options, uint32_t seed, WaylandOutput** listed, InstancePlace* places)
{
    ListedMonitor monitors[maxInstances];
    int count = 0;
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 0; i < wayland.outputCount && count < maxInstances; ++i) {
        WaylandOutput* o = wayland.outputs[i];
        if (!shown(*o))
            continue;
        const ScreenRect rect = {o->x, o->y, o->width * o->scale, o->height * o->scale};
        monitors[count] = {rect, dpiForScale(options.scale ? options.scale : o->scale)};
        listed[count] = o;
        if (count == 0 || rect.x < left)
            left = rect.x;
        if (count == 0 || rect.y < top)
            top = rect.y;
        if (count == 0 || rect.x + int64_t(rect.width) > right)
            right = rect.x + int64_t(rect.width);
        if (count == 0 || rect.y + int64_t(rect.height) > bottom)
            bottom = rect.y + int64_t(rect.height);
        ++count;
    }
    if (count == 0)
        return 0;
    const ScreenRect box = {int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
    return layOutInstances(box, monitors[0].dpi, monitors, count, seed, places);
}

// Every shown output runs the saver its place asks for; one whose place is unchanged
// keeps the saver it has, so an output coming or going disturbs no other.
int applyLayout(const HackOptions& options, uint32_t seed, std::string& message)
{
    WaylandOutput* listed[maxInstances];
    InstancePlace places[maxInstances];
    const int count = layOutOutputs(options, seed, listed, places);
    for (int i = 0; i < wayland.outputCount; ++i) {
        WaylandOutput& o = *wayland.outputs[i];
        int k = 0;
        while (k < count && listed[k] != &o)
            ++k;
        const bool placed = k < count;
        const bool same = placed && o.running && o.place.scale == places[k].scale &&
                          o.place.clientWidth == places[k].clientWidth &&
                          o.place.clientHeight == places[k].clientHeight && o.place.seed == places[k].seed &&
                          o.bufferScale == o.scale;
        if (same)
            continue;
        if (o.running)
            releaseSaver(o.saver);
        o.running = false;
        dropBuffers(o);
        if (!placed)
            continue;
        if (!makeSaver(o.saver, sheet, options.settings, places[k].seed, places[k].clientWidth,
                       places[k].clientHeight)) {
            message = "no memory for a " + std::to_string(places[k].area.width) + "x" +
                      std::to_string(places[k].area.height) + " canvas";
            return 0;
        }
        o.running = true;
        o.place = places[k];
        o.bufferScale = o.scale;
        o.ticks = 0;
        noteWholeFrameChanged(o);
    }
    return 1;
}

// A surface the compositor closed ends the run, unless its output went away with it.
bool surfaceClosedByCompositor()
{
    for (int i = 0; i < wayland.outputCount; ++i)
        if (wayland.outputs[i]->closed && !wayland.outputs[i]->removed)
            return true;
    return false;
}

int run(const HackOptions& options)
{
    std::string message;
    if (const int status = connectWayland(message)) {
        disconnectWayland();
        return fail(status, message);
    }
    if (!unpackSheet(sheet)) {
        disconnectWayland();
        return fail(1, "no memory for the pictures");
    }
    const uint32_t seed = options.seedGiven ? options.seed : seedFromClock(steadyNowUs());
    createOutputSurfaces();
    int status = 0;
    TickClock clock = {};
    while (!endSignalCaught()) {
        if (wayland.inputEnded)
            break;
        if (surfaceClosedByCompositor())
            break;
        if (wayland.layoutChanged) {
            wayland.layoutChanged = false;
            forgetRemovedOutputs();
            if (!applyLayout(options, seed, message)) {
                status = fail(1, message);
                break;
            }
        }
        bool stepping = false;
        const int64_t now = steadyNowUs();
        const int32_t ticks = takeDueTicks(clock, now);
        for (int i = 0; i < wayland.outputCount; ++i) {
            WaylandOutput& o = *wayland.outputs[i];
            for (int32_t t = 0; t < ticks && o.running && (options.frames == 0 || o.ticks < options.frames); ++t) {
                composeNextFrame(o.saver);
                const ChangedRect* rects = nullptr;
                const int32_t count = changedFrame(o.saver, ChangedShape::exactRegion, &rects);
                noteChangedRegion(o, rects, count);
                ++o.ticks;
            }
            stepping = stepping || (o.running && (options.frames == 0 || o.ticks < options.frames));
        }
        const int64_t due = nextTickDueUs(clock, steadyNowUs()) * 1000;
        for (int i = 0; i < wayland.outputCount; ++i)
            if (!presentOutput(*wayland.outputs[i])) {
                status = fail(1, "no memory for a buffer");
                break;
            }
        if (status)
            break;
        if (!serveWayland(stepping ? due : -1)) {
            // A signal that ends the compositor's session may reach it first.
            if (!endSignalCaught())
                status = fail(1, "the connection to the compositor failed");
            break;
        }
    }
    disconnectWayland();
    releaseSheet(sheet);
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    HackOptions options;
    std::string message;
    if (!parseHackOptions(argc, argv, hackWayland, options, message)) {
        std::fprintf(stderr, "zintra-wayland: %s\nTry 'zintra-wayland --help'.\n", message.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(hackUsage(hackWayland).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("zintra-wayland %s\n", ZINTRA_VERSION);
        return 0;
    }
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && !std::getenv("WAYLAND_SOCKET"))
        return fail(2, "WAYLAND_DISPLAY is not set: run it inside a Wayland session");
    catchEndSignals();
    const int status = run(options);
    // Ended by SIGTERM or SIGINT: by that signal, as an idle daemon expects.
    endByCaughtSignal();
    return status;
}
