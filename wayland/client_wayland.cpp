// The connection to the compositor: its globals, the outputs and seats, and the user's
// input, which goes to the session.
#include "wayland/client_wayland.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <linux/input-event-codes.h>
#include <poll.h>

#include "posix/end_signals.h"
#include "posix/steady_clock.h"
#include "wayland/output_surface_wayland.h"
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// Binding above the offered version is a protocol error, and binding above what the listeners here
// fill in could bring events with no handler. An output offered at 4 and wanted at 3 is bound at
// 3; one offered at 2 stays at 2.
uint32_t lowerVersion(uint32_t offered, uint32_t wanted) { return offered < wanted ? offered : wanted; }

// --- outputs ---

void outputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
                    const char*, int32_t transform)
{
    auto* o = static_cast<WaylandOutput*>(data);
    // The odd transforms are the quarter turns: 270 is 3, and 3 & 1 gives 1, while 180 is 2 and
    // gives 0.
    o->turned = transform & 1;  // 90, 270 and their flipped forms
    // Once the xdg output exists its position wins, so a later geometry event must not overwrite
    // it.
    if (!o->xdgOutput) {
        o->x = x;
        o->y = y;
    }
}

void outputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    auto* o = static_cast<WaylandOutput*>(data);
    // An output may list several modes; those that are not current are passed over. The size is
    // kept unturned, and turned goes beside it to deviceSizeOf.
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        o->modeWidth = width;
        o->modeHeight = height;
    }
}

void outputDone(void* data, wl_output*)
{
    auto* o = static_cast<WaylandOutput*>(data);
    // The scale takes effect only here, at the end of a group of events, so no one sees a new
    // scale before the group is complete. The position and the mode are written as they come.
    o->scale = o->nextScale;
    o->described = true;
    o->client->layoutChanged = true;
}

void outputScale(void* data, wl_output*, int32_t factor)
{
    static_cast<WaylandOutput*>(data)->nextScale = factor < 1 ? 1 : factor;
}

// These two events belong to wl_output version 4, while addOutput binds 3 at most; the handlers
// only fill the listener's table.
void outputName(void*, wl_output*, const char*) {}
void outputDescription(void*, wl_output*, const char*) {}

const wl_output_listener outputListener = {outputGeometry, outputMode,       outputDone,
                                           outputScale,    outputName,       outputDescription};

void xdgOutputPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y)
{
    auto* o = static_cast<WaylandOutput*>(data);
    o->x = x;
    o->y = y;
    // Raised here because xdgOutputDone does nothing: a move told only through the xdg output
    // would otherwise go unnoticed.
    o->client->layoutChanged = true;
}
void xdgOutputSize(void*, zxdg_output_v1*, int32_t, int32_t) {}
void xdgOutputDone(void*, zxdg_output_v1*) {}
void xdgOutputName(void*, zxdg_output_v1*, const char*) {}
void xdgOutputDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener xdgOutputListener = {xdgOutputPosition, xdgOutputSize, xdgOutputDone, xdgOutputName,
                                                   xdgOutputDescription};

// Called from both sides, for a new output and for a new manager, since the registry may announce
// them in either order. Whichever comes second finds the other there, and the test on xdgOutput
// keeps it to one object for each output.
void describeInLayout(WaylandClient& c, WaylandOutput& o)
{
    if (!c.outputManager || o.xdgOutput)
        return;
    o.xdgOutput = zxdg_output_manager_v1_get_xdg_output(c.outputManager, o.output);
    zxdg_output_v1_add_listener(o.xdgOutput, &xdgOutputListener, &o);
}

void addOutput(WaylandClient& c, uint32_t name, uint32_t version)
{
    if (c.outputCount >= maxOutputs)
        return;
    // On the heap because the listeners keep this address as their data, while
    // forgetRemovedOutputs moves the pointers within the array. The braces zero the record, so
    // only fields that must not start at zero are set below: instance 0 would be a real instance.
    auto* o = new WaylandOutput{};
    o->client = &c;
    o->globalName = name;
    o->scale = o->nextScale = 1;
    o->instance = -1;
    o->output = static_cast<wl_output*>(
        wl_registry_bind(c.registry, name, &wl_output_interface, lowerVersion(version, 3)));
    wl_output_add_listener(o->output, &outputListener, o);
    describeInLayout(c, *o);
    c.outputs[c.outputCount++] = o;
    // False during connectWayland, whose outputs wait for createOutputSurfaces. An output plugged
    // in later gets its surface here, before its own mode and scale events have been handled, so
    // it still has scale 1. The time is noted because the new surface may draw the keyboard away
    // from another one, which leaveChecked must excuse.
    if (c.surfacesWanted) {
        c.outputsChangedUs = steadyNowUs();
        createSurfaceFor(c, *o);
    }
}

// --- input: the session says what of it ends the run ---

void noteInput(WaylandClient& c, UserInput input, double x = 0, double y = 0)
{
    noteUserInput(c.session, input, x, y);
}

// Device pixels of the layout the session's monitors are listed in, so that crossing
// from one output's surface to the next of the same scale is no jump.
void pointerAt(WaylandClient& c, const WaylandOutput* over, wl_fixed_t sx, wl_fixed_t sy)
{
    if (!over)
        return;
    // Surface units become device pixels by the ratio of buffer to surface. With a surface 1280
    // wide and a buffer of 1920 the ratio is 1.5, so a pointer at 100 lands at deviceX + 150.
    // Before a size is known the ratio is 1, which also avoids dividing by zero.
    const double sxScale = over->width > 0 ? double(over->bufferWidth) / over->width : 1;
    const double syScale = over->height > 0 ? double(over->bufferHeight) / over->height : 1;
    noteInput(c, UserInput::pointerAt, over->deviceX + wl_fixed_to_double(sx) * sxScale,
              over->deviceY + wl_fixed_to_double(sy) * syScale);
}

WaylandOutput* outputOfSurface(WaylandClient& c, const wl_surface* surface)
{
    // The test for a null surface matters: an output without a surface holds null too and would
    // otherwise match.
    for (int i = 0; i < c.outputCount; ++i)
        if (surface && c.outputs[i]->surface == surface)
            return c.outputs[i];
    return nullptr;
}

void pointerEnter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t sx, wl_fixed_t sy)
{
    auto* seat = static_cast<WaylandSeat*>(data);
    seat->pointerOutput = outputOfSurface(*seat->client, surface);
    // The cursor is undefined after each enter and has to be set again with that enter's serial; a
    // null surface hides it.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);  // no cursor over the saver
    pointerAt(*seat->client, seat->pointerOutput, sx, sy);
}
// From here until the next enter pointerAt gets null and reports nothing.
void pointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*) { static_cast<WaylandSeat*>(data)->pointerOutput = nullptr; }
void pointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t sx, wl_fixed_t sy)
{
    auto* seat = static_cast<WaylandSeat*>(data);
    pointerAt(*seat->client, seat->pointerOutput, sx, sy);
}
void pointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state)
{
    // Releases are ignored, so letting go of a button that was already down when the saver
    // appeared does not count as input.
    if (state == WL_POINTER_BUTTON_STATE_PRESSED)
        noteInput(*static_cast<WaylandSeat*>(data)->client, UserInput::button);
}
void pointerAxis(void* data, wl_pointer*, uint32_t, uint32_t, wl_fixed_t value)
{
    if (value != 0)
        noteInput(*static_cast<WaylandSeat*>(data)->client, UserInput::scroll);
}
void pointerFrame(void*, wl_pointer*) {}
void pointerAxisSource(void*, wl_pointer*, uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
// A wheel step can send this event together with pointerAxis, so the session may hear of one step
// twice.
void pointerAxisDiscrete(void* data, wl_pointer*, uint32_t, int32_t discrete)
{
    if (discrete != 0)
        noteInput(*static_cast<WaylandSeat*>(data)->client, UserInput::scroll);
}

// Filled by member name, so members that newer protocol headers append stay null. That holds only
// while addSeat binds the seat at version 5 or lower, because an event without a handler aborts
// the client.
constexpr wl_pointer_listener makePointerListener()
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
constexpr wl_pointer_listener pointerListener = makePointerListener();

// A key that only modifies others, by the code the device sends: what the keymap makes
// of it does not matter, and so no keymap is read.
bool modifierKey(uint32_t code)
{
    switch (code) {
    case KEY_LEFTSHIFT:
    case KEY_RIGHTSHIFT:
    case KEY_LEFTCTRL:
    case KEY_RIGHTCTRL:
    case KEY_LEFTALT:
    case KEY_RIGHTALT:  // AltGr
    case KEY_LEFTMETA:
    case KEY_RIGHTMETA:
    case KEY_CAPSLOCK:
    case KEY_NUMLOCK:
    case KEY_SCROLLLOCK:
    case KEY_FN:
        return true;
    default:
        return false;
    }
}

// How long a shown saver waits for the keyboard: sway gives it in the answer to the
// first commit, and a saver started under a lock never gets it.
constexpr int64_t keyboardAwaitLimitUs = 1000000;

// An output that came or went this recently explains a leave.
constexpr int64_t outputChangeExplainsUs = 250000;

// What a leave meant is known a round later. The last keyboard unplugged sends a leave
// and then the seat's loss of its keyboard; an output coming or going makes sway 1.7
// leave and enter the saver's surface at once; a new output's surface takes the keyboard
// from another of the saver's: none of these ends the run. Otherwise the keyboard was
// taken, even when it came back at once (sway 1.7 leaves and enters the saver's surface
// when swaylock takes the input over it): the run ends as a saver losing activation does.
void leaveChecked(void* data, wl_callback* callback, uint32_t)
{
    auto* seat = static_cast<WaylandSeat*>(data);
    WaylandClient& c = *seat->client;
    wl_callback_destroy(callback);
    seat->leaveCheck = nullptr;
    // The keyboard is back, but on another surface than the one it left. Leaving A and entering B
    // counts as a move; leaving A and entering A does not, and goes on to focusLost.
    const bool movedBetweenOwn = seat->focused && seat->keyboardOn != seat->keyboardLeft;
    // Zero means that no output has come or gone since the surfaces were wanted. A change at
    // 5000000 excuses a leave checked at 5200000, but no longer one checked at 5250000.
    const bool outputsChanged = c.outputsChangedUs > 0 && steadyNowUs() - c.outputsChangedUs < outputChangeExplainsUs;
    // seatCapabilities sets keyboard to null when the device goes, and that event is handled
    // before this callback; so a null here means unplugged, not taken.
    if (seat->keyboard && !movedBetweenOwn && !outputsChanged)
        noteInput(c, UserInput::focusLost);
}
const wl_callback_listener leaveCheckListener = {leaveChecked};

// The descriptor belongs to the client once received; without the close each keymap sent would
// leak one.
void keyboardKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }
void keyboardEnter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*)
{
    auto* seat = static_cast<WaylandSeat*>(data);
    if (!outputOfSurface(*seat->client, surface))
        return;
    seat->focused = true;
    seat->keyboardOn = surface;
    // Stops the wait begun by awaitKeyboard, so checkKeyboardDeadline has nothing left to end the
    // run for.
    seat->client->keyboardAwaitedUs = -1;
}
void keyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface* surface)
{
    auto* seat = static_cast<WaylandSeat*>(data);
    seat->focused = false;
    seat->keyboardLeft = surface;
    // The compositor answers the sync after the events it had already sent, so an enter or a loss
    // of the keyboard that goes with this leave is handled before leaveChecked runs. One check is
    // under way at a time; a second leave before the answer only updates keyboardLeft. The surface
    // may be null and is only compared.
    if (!seat->leaveCheck) {
        seat->leaveCheck = wl_display_sync(seat->client->display);
        wl_callback_add_listener(seat->leaveCheck, &leaveCheckListener, seat);
    }
}
void keyboardKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state)
{
    // Only presses count, so releasing the key that started the saver does nothing. Keys already
    // held come in the enter event's array, which keyboardEnter ignores. Modifiers are reported as
    // their own kind, leaving it to the session what they mean.
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED)
        noteInput(*static_cast<WaylandSeat*>(data)->client, modifierKey(key) ? UserInput::modifierKey : UserInput::key);
}
void keyboardModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void keyboardRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener keyboardListener = {keyboardKeymap,    keyboardEnter,     keyboardLeave,
                                               keyboardKey,       keyboardModifiers, keyboardRepeatInfo};

void touchDown(void* data, wl_touch*, uint32_t, uint32_t, wl_surface*, int32_t, wl_fixed_t, wl_fixed_t)
{
    noteInput(*static_cast<WaylandSeat*>(data)->client, UserInput::touch);
}
void touchUp(void*, wl_touch*, uint32_t, uint32_t, int32_t) {}
void touchMotion(void*, wl_touch*, uint32_t, int32_t, wl_fixed_t, wl_fixed_t) {}
void touchFrame(void*, wl_touch*) {}
void touchCancel(void*, wl_touch*) {}
constexpr wl_touch_listener makeTouchListener()
{
    wl_touch_listener l = {};
    l.down = touchDown;
    l.up = touchUp;
    l.motion = touchMotion;
    l.frame = touchFrame;
    l.cancel = touchCancel;
    return l;
}
constexpr wl_touch_listener touchListener = makeTouchListener();

// Capabilities come as the full set each time, so the method compares them with the objects it
// holds: first it drops what is gone, then it creates what is new. A class that stays keeps its
// object. The release requests exist from seat version 3 for all three classes, so one version
// test serves them; below that only the client's side can be destroyed.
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
    // A keyboard that is gone can no longer report a leave, and a stale focus would keep
    // awaitKeyboard from starting a wait.
    if (!seat->keyboard)
        seat->focused = false;
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !seat->keyboard) {
        seat->keyboard = wl_seat_get_keyboard(wlSeat);
        wl_keyboard_add_listener(seat->keyboard, &keyboardListener, seat);
        // Covers a keyboard that appears while a frame is already shown; if none is shown yet,
        // this call changes nothing.
        awaitKeyboard(*seat->client, steadyNowUs());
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

void addSeat(WaylandClient& c, uint32_t name, uint32_t version)
{
    // Finds the first free slot, or the end. With slots 0 to 2 in use and 1 freed, a new seat
    // takes 1 and seatCount stays 3; with none free it takes 3 and the count becomes 4. Slots are
    // never moved together, because the listeners hold their addresses. Seats beyond maxSeats are
    // not bound.
    int k = 0;
    while (k < c.seatCount && c.seats[k].seat)
        ++k;
    if (k == maxSeats)
        return;
    if (k == c.seatCount)
        ++c.seatCount;
    WaylandSeat& seat = c.seats[k];
    seat = WaylandSeat{};
    seat.client = &c;
    seat.globalName = name;
    seat.seat = static_cast<wl_seat*>(wl_registry_bind(c.registry, name, &wl_seat_interface, lowerVersion(version, 5)));
    wl_seat_add_listener(seat.seat, &seatListener, &seat);
}

void removeSeat(WaylandSeat& seat)
{
    // The pending answer has this slot as its data. Left alive, it would run leaveChecked on a
    // cleared slot, whose client is null, or on the next seat to use it.
    if (seat.leaveCheck)
        wl_callback_destroy(seat.leaveCheck);
    if (seat.keyboard)
        wl_keyboard_destroy(seat.keyboard);
    if (seat.pointer)
        wl_pointer_destroy(seat.pointer);
    if (seat.touch)
        wl_touch_destroy(seat.touch);
    wl_seat_destroy(seat.seat);
    // The null seat marks the slot as free for addSeat, and the loops over seats see no keyboard
    // or focus in it.
    seat = WaylandSeat{};
}

// --- the registry ---

void wmBasePing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
// A client that leaves a ping unanswered may be treated as hung.
const xdg_wm_base_listener wmBaseListener = {wmBasePing};

void registryGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    WaylandClient& c = *static_cast<WaylandClient*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        // Surfaces inherit this version, and with it the requests they may be sent: a buffer scale
        // needs 3, damage in buffer coordinates needs 4.
        c.compositorVersion = lowerVersion(version, 4);
        c.compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, c.compositorVersion));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        c.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        c.layerShell = static_cast<zwlr_layer_shell_v1*>(
            wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, lowerVersion(version, 3)));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        c.wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(c.wmBase, &wmBaseListener, &c);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        c.outputManager = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, lowerVersion(version, 2)));
        // Outputs announced before the manager get their place in the layout now; later ones get
        // it in addOutput.
        for (int i = 0; i < c.outputCount; ++i)
            describeInLayout(c, *c.outputs[i]);
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
        c.viewporter = static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
    } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0) {
        c.fractionalScaleManager = static_cast<wp_fractional_scale_manager_v1*>(
            wl_registry_bind(registry, name, &wp_fractional_scale_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        addOutput(c, name, version);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        addSeat(c, name, version);
    }
}

void registryGlobalRemove(void* data, wl_registry*, uint32_t name)
{
    WaylandClient& c = *static_cast<WaylandClient*>(data);
    for (int i = 0; i < c.outputCount; ++i) {
        WaylandOutput& o = *c.outputs[i];
        // The record stays in the array until forgetRemovedOutputs, so the flag keeps it from
        // being handled again. The surface goes at once, and the time is noted because its end can
        // take the keyboard away, which leaveChecked then excuses.
        if (o.globalName == name && !o.removed) {
            o.removed = true;
            c.outputsChangedUs = steadyNowUs();
            destroyOutputSurface(c, o);
            c.layoutChanged = true;
        }
    }
    for (int i = 0; i < c.seatCount; ++i)
        if (c.seats[i].seat && c.seats[i].globalName == name)
            removeSeat(c.seats[i]);
}

const wl_registry_listener registryListener = {registryGlobal, registryGlobalRemove};

}  // namespace

int connectWayland(WaylandClient& c, std::string& message)
{
    // Read only for the message; wl_display_connect looks the variable up itself when given null.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    c.display = wl_display_connect(nullptr);
    if (!c.display) {
        message = std::string("no Wayland compositor answers at WAYLAND_DISPLAY '") + (name ? name : "") + "'";
        return 2;
    }
    // Zero would read as a wait that began at time 0 and has long run out.
    c.keyboardAwaitedUs = -1;
    c.registry = wl_display_get_registry(c.display);
    wl_registry_add_listener(c.registry, &registryListener, &c);
    // The globals, then what the outputs and seats say about themselves.
    if (wl_display_roundtrip(c.display) < 0 || wl_display_roundtrip(c.display) < 0) {
        message = "the compositor ended the connection";
        return 1;
    }
    if (!c.compositor || !c.shm) {
        message = "the compositor offers no wl_compositor or wl_shm";
        return 1;
    }
    if (!c.layerShell && !c.wmBase) {
        message = "the compositor offers neither zwlr_layer_shell_v1 nor xdg_wm_base";
        return 1;
    }
    return 0;
}

void awaitKeyboard(WaylandClient& c, int64_t nowUs)
{
    // Only an overlay that asks for the keyboard alone is owed it; a compositor may keep
    // a new full-screen window from taking the focus.
    if (c.keyboardAwaitedUs >= 0 || !c.layerShell)
        return;
    // The wait starts only when some seat has a keyboard, none has it on the saver, and some
    // output has committed a frame. A wait under way returned above, so later frames do not push
    // the deadline back.
    bool keyboard = false, focused = false, shownFrame = false;
    for (int i = 0; i < c.seatCount; ++i) {
        keyboard = keyboard || c.seats[i].keyboard;
        focused = focused || c.seats[i].focused;
    }
    for (int i = 0; i < c.outputCount; ++i)
        shownFrame = shownFrame || c.outputs[i]->lastCommitted;
    if (keyboard && !focused && shownFrame)
        c.keyboardAwaitedUs = nowUs;
}

int64_t keyboardDeadlineUs(const WaylandClient& c)
{
    // A wait that began at 2000000 ends at 3000000.
    return c.keyboardAwaitedUs < 0 ? -1 : c.keyboardAwaitedUs + keyboardAwaitLimitUs;
}

void checkKeyboardDeadline(WaylandClient& c, int64_t nowUs)
{
    bool keyboard = false;
    for (int i = 0; i < c.seatCount; ++i)
        keyboard = keyboard || c.seats[i].keyboard;
    // Must come before the deadline test: with the last keyboard unplugged there is nothing to
    // wait for, and an old wait would end the run.
    if (!keyboard)
        c.keyboardAwaitedUs = -1;
    if (c.keyboardAwaitedUs >= 0 && nowUs >= keyboardDeadlineUs(c))
        noteInput(c, UserInput::focusLost);
}

DeviceSize deviceSizeOf(const WaylandClient& c, const WaylandOutput& o)
{
    // Not a recursion: this picks the overload that takes an OutputDescription. The last field
    // tells it whether a viewport can be had.
    return deviceSizeOf(OutputDescription{o.width, o.height, o.scale, o.preferredScale120, o.modeWidth, o.modeHeight,
                                          o.turned, c.viewporter != nullptr});
}

void createOutputSurfaces(WaylandClient& c)
{
    // Set for good, so that addOutput gives later outputs their surface itself.
    c.surfacesWanted = true;
    for (int i = 0; i < c.outputCount; ++i)
        if (!c.outputs[i]->removed)
            createSurfaceFor(c, *c.outputs[i]);
}

int serveWayland(WaylandClient& c, int64_t due)
{
    wl_display* display = c.display;
    // Reading can be prepared only while the event queue is empty, so what is queued is handled
    // first. Once prepared, every way out must either read or cancel, or a later read could block.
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
    // A negative due leaves wait null, which waits without limit. A due already past leaves the
    // timeout at zero, so ppoll looks once and returns. With 1500000000 ns left it becomes 1 s and
    // 500000000 ns.
    if (due >= 0) {
        const int64_t left = due - steadyNowNs();
        if (left > 0)
            timeout = {time_t(left / 1000000000), long(left % 1000000000)};
        wait = &timeout;
    }
    // Without an end signal descriptor only the connection is polled. That descriptor merely wakes
    // the wait; it is not read here.
    const int ready = ppoll(fds, fds[1].fd >= 0 ? 2 : 1, wait, nullptr);
    // Errors and hang-ups are read too, so that the read reports the lost connection. A timeout,
    // an interrupted wait or an end signal alone takes the other branch and still counts as
    // success.
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(display) < 0)
            return 0;
    } else {
        wl_display_cancel_read(display);
    }
    return wl_display_dispatch_pending(display) >= 0;
}

// Runs twice for an output that registryGlobalRemove has handled, as forgetRemovedOutputs calls it
// again; destroySurfaceOf must therefore accept an output whose surface is gone. Clearing
// pointerOutput keeps seats from pointing at a record about to be deleted.
void destroyOutputSurface(WaylandClient& c, WaylandOutput& output)
{
    destroySurfaceOf(c, output);
    output.instance = -1;
    for (int i = 0; i < c.seatCount; ++i)
        if (c.seats[i].pointerOutput == &output)
            c.seats[i].pointerOutput = nullptr;
}

void forgetRemovedOutputs(WaylandClient& c)
{
    // Every removed output's surface first: that looks at all the outputs.
    for (int i = 0; i < c.outputCount; ++i)
        if (c.outputs[i]->removed)
            destroyOutputSurface(c, *c.outputs[i]);
    // Closes the gaps while keeping the order: A, a removed B and C become A and C, with kept at
    // 2. The protocol objects go before the record, since their listeners have it as data.
    int kept = 0;
    for (int i = 0; i < c.outputCount; ++i) {
        WaylandOutput* o = c.outputs[i];
        if (!o->removed) {
            c.outputs[kept++] = o;
            continue;
        }
        if (o->xdgOutput)
            zxdg_output_v1_destroy(o->xdgOutput);
        if (o->output)
            wl_output_destroy(o->output);
        delete o;
    }
    c.outputCount = kept;
}

void disconnectWayland(WaylandClient& c)
{
    // Nothing was connected, or this has already run: display is set to null below.
    if (!c.display)
        return;
    // Marking every output as removed lets forgetRemovedOutputs do the whole teardown. It must
    // come before the globals go, as destroying xdg_wm_base while its surfaces live is a protocol
    // error.
    for (int i = 0; i < c.outputCount; ++i)
        c.outputs[i]->removed = true;
    forgetRemovedOutputs(c);
    for (int i = 0; i < c.seatCount; ++i)
        if (c.seats[i].seat)
            removeSeat(c.seats[i]);
    c.seatCount = 0;
    if (c.layerShell)
        zwlr_layer_shell_v1_destroy(c.layerShell);
    if (c.wmBase)
        xdg_wm_base_destroy(c.wmBase);
    if (c.outputManager)
        zxdg_output_manager_v1_destroy(c.outputManager);
    if (c.viewporter)
        wp_viewporter_destroy(c.viewporter);
    if (c.fractionalScaleManager)
        wp_fractional_scale_manager_v1_destroy(c.fractionalScaleManager);
    if (c.shm)
        wl_shm_destroy(c.shm);
    if (c.compositor)
        wl_compositor_destroy(c.compositor);
    wl_registry_destroy(c.registry);
    // Sends the destroy requests still queued before the socket is closed.
    wl_display_flush(c.display);
    wl_display_disconnect(c.display);
    c.display = nullptr;
    c.registry = nullptr;
    c.compositor = nullptr;
    c.shm = nullptr;
    c.layerShell = nullptr;
    c.wmBase = nullptr;
    c.outputManager = nullptr;
    c.viewporter = nullptr;
    c.fractionalScaleManager = nullptr;
}
