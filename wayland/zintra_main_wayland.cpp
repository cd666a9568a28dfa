// zintra-wayland, the saver on every output of a Wayland compositor: options, the outputs
// listed to the saver session as its monitors, and the loop that composes the ticks the
// session says are due and commits what changed when the compositor asks for a frame.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/saver.h"
#include "engine/screen_layout.h"
#include "posix/end_signals.h"
#include "posix/hack_options.h"
#include "posix/steady_clock.h"
#include "session/saver_session.h"
#include "session/tick_clock.h"
#include "wayland/client_wayland.h"
#include "wayland/output_surface_wayland.h"
#include "zintra_version.h"

namespace {

int fail(int status, const std::string& message)
{
    std::fprintf(stderr, "zintra-wayland: %s\n", message.c_str());
    return status;
}

bool shown(const WaylandOutput& o) { return o.surface && o.configured && o.described && !o.closed && !o.removed; }

// The shown outputs as the session's monitors, each as large as its buffer in device
// pixels and placed at its layout position times its scale, at the DPI of its scale (or
// the one --scale asks for), inside their bounding box. Each output then shows the
// instance placed on it; one whose place did not change keeps its saver, so an output
// coming or going disturbs no other.
bool placeOutputs(WaylandClient& c, std::string& message)
{
    ListedMonitor monitors[maxOutputs];
    WaylandOutput* listed[maxOutputs];
    int count = 0;
    for (int i = 0; i < c.outputCount; ++i) {
        WaylandOutput& o = *c.outputs[i];
        if (!shown(o))
            continue;
        const DeviceSize d = deviceSizeOf(c, o);
        // A fractional scale's DPI, so that the rule of the Windows saver picks the
        // whole-number scale (1 from 100 to 175 %, 2 from 200 %).
        const uint32_t dpi = c.scaleAsked ? dpiForScale(c.scaleAsked) : dpiOfDeviceSize(d.width, o.width);
        monitors[count] = {{deviceCoordinate(o.x, d.width, o.width), deviceCoordinate(o.y, d.height, o.height), d.width,
                            d.height},
                           dpi, false};
        listed[count++] = &o;
    }
    int32_t next[maxOutputs];
    for (int k = 0; k < count; ++k)
        next[k] = -1;
    if (count == 0) {
        clearSessionInstances(c.session);
    } else {
        if (!placeSession(c.session, boundingBoxOf(monitors, count), monitors[0].dpi, monitors, count, message))
            return false;
        for (int i = 0; i < c.session.count; ++i) {
            const int32_t m = c.session.instances[i].place.monitor;
            if (m >= 0 && m < count)
                next[m] = i;
        }
    }
    for (int i = 0; i < c.outputCount; ++i) {
        WaylandOutput& o = *c.outputs[i];
        int k = 0;
        while (k < count && listed[k] != &o)
            ++k;
        const int32_t instance = k < count ? next[k] : -1;
        // Buffers of another instance, size or scale start again from a whole frame.
        const DeviceSize d = k < count ? deviceSizeOf(c, o) : DeviceSize{0, 0, false};
        if (instance < 0 || instance != o.instance || c.session.instances[instance].fresh || o.bufferScale != o.scale ||
            o.bufferWidth != d.width || o.bufferHeight != d.height || o.viewported != d.viewported)
            dropBuffers(o);
        o.instance = instance;
        o.bufferScale = o.scale;
        o.bufferWidth = d.width;
        o.bufferHeight = d.height;
        o.viewported = d.viewported;
        if (k < count) {
            o.deviceX = monitors[k].rect.x;
            o.deviceY = monitors[k].rect.y;
        }
    }
    return true;
}

// A surface the compositor closed ends the run, unless its output went away with it.
bool surfaceClosedByCompositor(const WaylandClient& c)
{
    for (int i = 0; i < c.outputCount; ++i)
        if (c.outputs[i]->closed && !c.outputs[i]->removed)
            return true;
    return false;
}

WaylandOutput* outputShowing(WaylandClient& c, int32_t instance)
{
    for (int i = 0; i < c.outputCount; ++i)
        if (c.outputs[i]->instance == instance)
            return c.outputs[i];
    return nullptr;
}

// One tick of every instance below the frame limit; each one's exact changed region
// goes to the output that shows it.
void composeTick(WaylandClient& c)
{
    uint64_t before[maxInstances];
    for (int i = 0; i < c.session.count; ++i)
        before[i] = c.session.instances[i].ticks;
    composeSessionTick(c.session);
    for (int i = 0; i < c.session.count; ++i) {
        SessionInstance& instance = c.session.instances[i];
        if (instance.ticks == before[i])
            continue;
        const ChangedRect* rects = nullptr;
        const int32_t count = changedFrame(instance.saver, ChangedShape::exactRegion, &rects);
        if (WaylandOutput* o = outputShowing(c, i))
            noteChangedRegion(*o, rects, count);
    }
}

int run(WaylandClient& c, const HackOptions& options)
{
    std::string message;
    if (const int status = connectWayland(c, message)) {
        disconnectWayland(c);
        return fail(status, message);
    }
    const uint32_t seed = options.seedGiven ? options.seed : seedFromClock(steadyNowUs());
    if (!openSession(c.session, options.settings, seed,
                     SessionRules{FitRule::keepShape, EndingRule{false}, options.frames})) {
        disconnectWayland(c);
        return fail(1, "no memory for the pictures");
    }
    c.scaleAsked = options.scale;
    createOutputSurfaces(c);
    int status = 0;
    while (!endSignalCaught() && !c.session.ended && !surfaceClosedByCompositor(c)) {
        if (c.layoutChanged) {
            c.layoutChanged = false;
            forgetRemovedOutputs(c);
            if (!placeOutputs(c, message)) {
                status = fail(1, message);
                break;
            }
        }
        for (int32_t t = sessionTicksDue(c.session, steadyNowUs()); t > 0; --t)
            composeTick(c);
        const int64_t now = steadyNowUs();
        for (int i = 0; i < c.outputCount && status == 0; ++i)
            if (!presentOutput(c, *c.outputs[i], now))
                status = fail(1, "no memory for a buffer");
        if (status)
            break;
        // While nothing can be seen or nothing is left to compose, only events wake it,
        // and the end of the wait for the keyboard.
        int64_t wake = sessionWakeUs(c.session, steadyNowUs());
        const int64_t keyboardDue = keyboardDeadlineUs(c);
        if (keyboardDue >= 0 && (wake < 0 || keyboardDue < wake))
            wake = keyboardDue;
        if (!serveWayland(c, wake < 0 ? -1 : wake * 1000)) {
            // A signal that ends the compositor's session may reach it first.
            if (!endSignalCaught())
                status = fail(1, "the connection to the compositor failed");
            break;
        }
        checkKeyboardDeadline(c, steadyNowUs());
    }
    disconnectWayland(c);
    closeSession(c.session);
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
    // The driver record: the listeners keep pointers into it, so it never moves.
    const auto client = std::make_unique<WaylandClient>();
    const int status = run(*client, options);
    // Ended by SIGTERM or SIGINT: by that signal, as an idle daemon expects.
    endByCaughtSignal();
    return status;
}
