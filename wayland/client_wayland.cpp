// The connection to the compositor: its globals, the outputs and seats, and the input
// that ends the run.
#include "wayland/client_wayland.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "posix/end_signals.h"
#include "posix/steady_clock.h"
#include "wayland/output_surface_wayland.h"
#include "session/ending.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

WaylandClient wayland;

namespace {

uint32_t lowerVersion(uint32_t offered, uint32_t wanted) { return offered < wanted ? offered : wanted; }

// --- outputs ---

void outputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
                    const char*, int32_t)
{
    auto* o = static_cast<WaylandOutput*>(data);
    if (!o->xdgOutput) {
        o->x = x;
        o->y = y;
    }
}

void outputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    auto* o = static_cast<WaylandOutput*>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        o->modeWidth = width;
        o->modeHeight = height;
    }
}

void outputDone(void* data, wl_output*)
{
    auto* o = static_cast<WaylandOutput*>(data);
    o->scale = o->nextScale;
    o->described = true;
    wayland.layoutChanged = true;
}

void outputScale(void* data, wl_output*, int32_t factor)
{
    static_cast<WaylandOutput*>(data)->nextScale = factor < 1 ? 1 : factor;
}

void outputName(void*, wl_output*, const char*) {}
void outputDescription(void*, wl_output*, const char*) {}

const wl_output_listener outputListener = {outputGeometry, outputMode,       outputDone,
                                           outputScale,    outputName,       outputDescription};

void xdgOutputPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y)
{
    auto* o = static_cast<WaylandOutput*>(data);
    o->x = x;
    o->y = y;
    wayland.layoutChanged = true;
}
void xdgOutputSize(void*, zxdg_output_v1*, int32_t, int32_t) {}
void xdgOutputDone(void*, zxdg_output_v1*) {}
void xdgOutputName(void*, zxdg_output_v1*, const char*) {}
void xdgOutputDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener xdgOutputListener = {xdgOutputPosition, xdgOutputSize, xdgOutputDone, xdgOutputName,
                                                   xdgOutputDescription};

void describeInLayout(WaylandOutput& o)
{
    if (!wayland.outputManager || o.xdgOutput)
        return;
    o.xdgOutput = zxdg_output_manager_v1_get_xdg_output(wayland.outputManager, o.output);
    zxdg_output_v1_add_listener(o.xdgOutput, &xdgOutputListener, &o);
}

void addOutput(uint32_t name, uint32_t version)
{
    if (wayland.outputCount >= maxOutputs)
        return;
    auto* o = new WaylandOutput{};
    o->globalName = name;
    o->scale = o->nextScale = 1;
    o->output = static_cast<wl_output*>(
        wl_registry_bind(wayland.registry, name, &wl_output_interface, lowerVersion(version, 3)));
    wl_output_add_listener(o->output, &outputListener, o);
    describeInLayout(*o);
    wayland.outputs[wayland.outputCount++] = o;
    if (wayland.surfacesWanted)
        createSurfaceFor(*o);
}

// --- input: anything but a small pointer move ends the run ---

void endByInput() { wayland.inputEnded = true; }

void pointerAt(WaylandOutput* over, wl_fixed_t sx, wl_fixed_t sy)
{
    // Layout coordinates, so crossing from one output's surface to the next is no jump.
    const double x = wl_fixed_to_double(sx) + (over ? over->x : 0);
    const double y = wl_fixed_to_double(sy) + (over ? over->y : 0);
    if (!wayland.pointerStartKnown) {
        wayland.pointerStartKnown = true;
        wayland.pointerStartX = x;
        wayland.pointerStartY = y;
        return;
    }
    PointerStart start = {true, wayland.pointerStartX, wayland.pointerStartY};
    if (inputEndsRun(EndingRule{}, start, UserInput::pointerAt, x, y))
        endByInput();
}

WaylandOutput* outputOfSurface(wl_surface* surface)
{
    for (int i = 0; i < wayland.outputCount; ++i)
        if (wayland.outputs[i]->surface == surface)
            return wayland.outputs[i];
    return nullptr;
}

void pointerEnter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t sx, wl_fixed_t sy)
{
    auto* seat = static_cast<WaylandSeat*>(data);
    seat->pointerOutput = outputOfSurface(surface);
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);  // no cursor over the saver
    pointerAt(seat->pointerOutput, sx, sy);
}
void pointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*) { static_cast<WaylandSeat*>(data)->pointerOutput = nullptr; }
void pointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t sx, wl_fixed_t sy)
{
    pointerAt(static_cast<WaylandSeat*>(data)->pointerOutput, sx, sy);
}
void pointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state)
{
    if (state == WL_POINTER_BUTTON_STATE_PRESSED)
        endByInput();
}
void pointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t value)
{
    if (value != 0)
        endByInput();
}
void pointerFrame(void*, wl_pointer*) {}
void pointerAxisSource(void*, wl_pointer*, uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void pointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t discrete)
{
    if (discrete != 0)
        endByInput();
}

wl_pointer_listener makePointerListener()
{
    wl_pointer_listener l = {};
    l.enter = pointerEnter;
    l.leave = pointerLeave;
    l.motion = pointerMotion;
    l.button = pointerButton;
    l.axis = pointerAxis;
    l.frame = pointerFrame;
    l.axis_source = pointerAxisSource;
    l.axis_stop = pointerAxisStop;
    l.axis_discrete = pointerAxisDiscrete;
    return l;
}
const wl_pointer_listener pointerListener = makePointerListener();

void keyboardKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }
void keyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void keyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void keyboardKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state)
{
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED)
        endByInput();
}
void keyboardModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void keyboardRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener keyboardListener = {keyboardKeymap,    keyboardEnter,     keyboardLeave,
                                               keyboardKey,       keyboardModifiers, keyboardRepeatInfo};

void touchDown(void*, wl_touch*, uint32_t, uint32_t, wl_surface*, int32_t, wl_fixed_t, wl_fixed_t) { endByInput(); }
void touchUp(void*, wl_touch*, uint32_t, uint32_t, int32_t) {}
void touchMotion(void*, wl_touch*, uint32_t, int32_t, wl_fixed_t, wl_fixed_t) {}
void touchFrame(void*, wl_touch*) {}
void touchCancel(void*, wl_touch*) {}
wl_touch_listener makeTouchListener()
{
    wl_touch_listener l = {};
    l.down = touchDown;
    l.up = touchUp;
    l.motion = touchMotion;
    l.frame = touchFrame;
    l.cancel = touchCancel;
    return l;
}
const wl_touch_listener touchListener = makeTouchListener();

void seatCapabilities(void* data, wl_seat* wlSeat, uint32_t caps)
{
    auto* seat = static_cast<WaylandSeat*>(data);
    // A device class that went away leaves its object inert: let it go, and take a new
    // one when the class comes back (a virtual device, a mouse plugged in again).
    const bool released = wl_seat_get_version(wlSeat) >= WL_KEYBOARD_RELEASE_SINCE_VERSION;
    if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && seat->keyboard) {
        released ? wl_keyboard_release(seat->keyboard) : wl_keyboard_destroy(seat->keyboard);
        seat->keyboard = nullptr;
    }
    if (!(caps & WL_SEAT_CAPABILITY_POINTER) && seat->pointer) {
        released ? wl_pointer_release(seat->pointer) : wl_pointer_destroy(seat->pointer);
        seat->pointer = nullptr;
        seat->pointerOutput = nullptr;
    }
    if (!(caps & WL_SEAT_CAPABILITY_TOUCH) && seat->touch) {
        released ? wl_touch_release(seat->touch) : wl_touch_destroy(seat->touch);
        seat->touch = nullptr;
    }
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !seat->keyboard) {
        seat->keyboard = wl_seat_get_keyboard(wlSeat);
        wl_keyboard_add_listener(seat->keyboard, &keyboardListener, seat);
    }
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !seat->pointer) {
        seat->pointer = wl_seat_get_pointer(wlSeat);
        wl_pointer_add_listener(seat->pointer, &pointerListener, seat);
    }
    if ((caps & WL_SEAT_CAPABILITY_TOUCH) && !seat->touch) {
        seat->touch = wl_seat_get_touch(wlSeat);
        wl_touch_add_listener(seat->touch, &touchListener, seat);
    }
}
void seatName(void*, wl_seat*, const char*) {}
const wl_seat_listener seatListener = {seatCapabilities, seatName};

void addSeat(uint32_t name, uint32_t version)
{
    if (wayland.seatCount >= maxSeats)
        return;
    WaylandSeat& seat = wayland.seats[wayland.seatCount++];
    seat = WaylandSeat{};
    seat.globalName = name;
    seat.seat = static_cast<wl_seat*>(wl_registry_bind(wayland.registry, name, &wl_seat_interface, lowerVersion(version, 5)));
    wl_seat_add_listener(seat.seat, &seatListener, &seat);
}

// --- the registry ---

void wmBasePing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener wmBaseListener = {wmBasePing};

void registryGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        wayland.compositorVersion = lowerVersion(version, 4);
        wayland.compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, wayland.compositorVersion));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        wayland.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        wayland.layerShell = static_cast<zwlr_layer_shell_v1*>(
            wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, lowerVersion(version, 3)));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        wayland.wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(wayland.wmBase, &wmBaseListener, nullptr);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        wayland.outputManager = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, lowerVersion(version, 2)));
        for (int i = 0; i < wayland.outputCount; ++i)
            describeInLayout(*wayland.outputs[i]);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        addOutput(name, version);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        addSeat(name, version);
    }
}

void registryGlobalRemove(void*, wl_registry*, uint32_t name)
{
    for (int i = 0; i < wayland.outputCount; ++i) {
        WaylandOutput& o = *wayland.outputs[i];
        if (o.globalName == name && !o.removed) {
            o.removed = true;
            destroyOutputSurface(o);
            wayland.layoutChanged = true;
        }
    }
    for (int i = 0; i < wayland.seatCount; ++i) {
        WaylandSeat& seat = wayland.seats[i];
        if (seat.globalName != name || !seat.seat)
            continue;
        if (seat.keyboard)
            wl_keyboard_destroy(seat.keyboard);
        if (seat.pointer)
            wl_pointer_destroy(seat.pointer);
        if (seat.touch)
            wl_touch_destroy(seat.touch);
        wl_seat_destroy(seat.seat);
        seat = WaylandSeat{};
    }
}

const wl_registry_listener registryListener = {registryGlobal, registryGlobalRemove};

}  // namespace

int connectWayland(std::string& message)
{
    wayland = WaylandClient{};
    const char* name = std::getenv("WAYLAND_DISPLAY");
    wayland.display = wl_display_connect(nullptr);
    if (!wayland.display) {
        message = std::string("no Wayland compositor answers at WAYLAND_DISPLAY '") + (name ? name : "") + "'";
        return 2;
    }
    wayland.registry = wl_display_get_registry(wayland.display);
    wl_registry_add_listener(wayland.registry, &registryListener, nullptr);
    // The globals, then what the outputs and seats say about themselves.
    if (wl_display_roundtrip(wayland.display) < 0 || wl_display_roundtrip(wayland.display) < 0) {
        message = "the compositor ended the connection";
        return 1;
    }
    if (!wayland.compositor || !wayland.shm) {
        message = "the compositor offers no wl_compositor or wl_shm";
        return 1;
    }
    if (!wayland.layerShell && !wayland.wmBase) {
        message = "the compositor offers neither zwlr_layer_shell_v1 nor xdg_wm_base";
        return 1;
    }
    return 0;
}

void createOutputSurfaces()
{
    wayland.surfacesWanted = true;
    for (int i = 0; i < wayland.outputCount; ++i)
        if (!wayland.outputs[i]->removed)
            createSurfaceFor(*wayland.outputs[i]);
}

int serveWayland(int64_t due)
{
    wl_display* display = wayland.display;
    while (wl_display_prepare_read(display) != 0)
        if (wl_display_dispatch_pending(display) < 0)
            return 0;
    // A full socket is no failure: what is left goes with the next flush.
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        return 0;
    }
    pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {endSignalDescriptor(), POLLIN, 0}};
    timespec timeout = {};
    timespec* wait = nullptr;
    if (due >= 0) {
        const int64_t left = due - steadyNowNs();
        if (left > 0)
            timeout = {time_t(left / 1000000000), long(left % 1000000000)};
        wait = &timeout;
    }
    const int ready = ppoll(fds, fds[1].fd >= 0 ? 2 : 1, wait, nullptr);
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(display) < 0)
            return 0;
    } else {
        wl_display_cancel_read(display);
    }
    return wl_display_dispatch_pending(display) >= 0;
}

void destroyOutputSurface(WaylandOutput& output)
{
    destroySurfaceOf(output);
    if (output.running)
        releaseSaver(output.saver);
    output.running = false;
    for (int i = 0; i < wayland.seatCount; ++i)
        if (wayland.seats[i].pointerOutput == &output)
            wayland.seats[i].pointerOutput = nullptr;
}

void forgetRemovedOutputs()
{
    int kept = 0;
    for (int i = 0; i < wayland.outputCount; ++i) {
        WaylandOutput* o = wayland.outputs[i];
        if (!o->removed) {
            wayland.outputs[kept++] = o;
            continue;
        }
        destroyOutputSurface(*o);
        if (o->xdgOutput)
            zxdg_output_v1_destroy(o->xdgOutput);
        if (o->output)
            wl_output_destroy(o->output);
        delete o;
    }
    wayland.outputCount = kept;
}

void disconnectWayland()
{
    if (!wayland.display)
        return;
    for (int i = 0; i < wayland.outputCount; ++i)
        wayland.outputs[i]->removed = true;
    forgetRemovedOutputs();
    for (int i = 0; i < wayland.seatCount; ++i)
        registryGlobalRemove(nullptr, wayland.registry, wayland.seats[i].globalName);
    if (wayland.layerShell)
        zwlr_layer_shell_v1_destroy(wayland.layerShell);
    if (wayland.wmBase)
        xdg_wm_base_destroy(wayland.wmBase);
    if (wayland.outputManager)
        zxdg_output_manager_v1_destroy(wayland.outputManager);
    if (wayland.shm)
        wl_shm_destroy(wayland.shm);
    if (wayland.compositor)
        wl_compositor_destroy(wayland.compositor);
    wl_registry_destroy(wayland.registry);
    wl_display_flush(wayland.display);
    wl_display_disconnect(wayland.display);
    wayland = WaylandClient{};
}
