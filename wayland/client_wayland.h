// The driver record: the connection to the compositor and everything the program keeps
// of it (its globals, each output with its surface and buffers, the seats) and the saver
// session it drives. main owns the one record; every listener reaches it, the registry's
// as its data, an output's, a seat's and a frame callback's through their own records.
#pragma once
#include <cstdint>
#include <string>

#include <wayland-client.h>

#include "engine/screen_layout.h"
#include "session/saver_session.h"
#include "wayland/device_size.h"
#include "wayland/pending_rects.h"

struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct wp_viewporter;
struct wp_viewport;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;

// sway's pixman renderer keeps the last buffer until the next commit, so two are in use
// at once; a third lets a frame go out while the compositor still holds both.
constexpr int buffersPerOutput = 3;
constexpr int maxOutputs = 32;
constexpr int maxSeats = 8;

// One wl_shm buffer and the frame rectangles that changed, up to the last commit, since
// it last showed the frame.
struct ShmBuffer {
    wl_buffer* buffer;
    uint8_t* data;
    size_t size;
    int32_t width;
    int32_t height;
    int32_t stride;
    bool busy;  // the compositor has it
    PendingRects pending;
};

struct WaylandClient;

struct WaylandOutput {
    WaylandClient* client;
    uint32_t globalName;
    wl_output* output;
    zxdg_output_v1* xdgOutput;  // where offered: the place in the layout, which wl_output may not give
    int32_t x, y;              // its place in the compositor's layout
    int32_t modeWidth, modeHeight;  // the current mode, in the output's own orientation
    bool turned;                    // a transform of a quarter turn: the mode's sides swap
    int32_t scale, nextScale;  // nextScale until the done event
    bool described;            // a done event came
    bool removed;              // its global went away
    // The surface that covers it: a layer-shell overlay, or a full-screen toplevel.
    wl_surface* surface;
    zwlr_layer_surface_v1* layerSurface;
    xdg_surface* xdgSurface;
    xdg_toplevel* toplevel;
    int32_t width, height;  // surface size as configured
    int32_t proposedWidth, proposedHeight;  // a toplevel's, until its configure ends
    wp_viewport* viewport;                  // where the compositor offers wp_viewporter
    wp_fractional_scale_v1* fractionalScale;  // where it offers wp_fractional_scale_v1
    uint32_t preferredScale120;             // its preferred scale in 120ths, 0 before one came
    // The buffers' size in device pixels, and whether they show through the viewport
    // (a fractional scale: drawn at the device size, shown at the surface's) or at
    // bufferScale, the output's whole-number scale.
    int32_t bufferWidth, bufferHeight;
    int32_t bufferScale;
    bool viewported;
    bool blackShown;  // an output beyond the session's instances shows black
    bool opaqueSet;   // the surface's opaque region is its whole size
    bool configured;
    bool closed;  // the compositor closed the surface
    wl_callback* frameCallback;
    ShmBuffer buffers[buffersPerOutput];
    PendingRects damage;  // changed since the last commit
    PendingRects sinceCommit;   // the exact region changed since the last commit
    ShmBuffer* lastCommitted;   // shows the frame of the last commit
    // The session's instance shown on it, -1 for none, and where the output lies in the
    // device pixels the session's monitors and the pointer are measured in.
    int32_t instance;
    int32_t deviceX, deviceY;
};

struct WaylandSeat {
    WaylandClient* client;
    uint32_t globalName;
    wl_seat* seat;
    wl_keyboard* keyboard;
    wl_pointer* pointer;
    wl_touch* touch;
    WaylandOutput* pointerOutput;  // the output whose surface the pointer is over
    bool focused;                  // its keyboard is on one of the saver's surfaces
    const wl_surface* keyboardOn;  // the saver's surface it entered last
    const wl_surface* keyboardLeft;  // the one it left last
    wl_callback* leaveCheck;       // a round after a leave: was the keyboard taken or unplugged?
};

struct WaylandClient {
    wl_display* display;
    wl_registry* registry;
    wl_compositor* compositor;
    uint32_t compositorVersion;
    wl_shm* shm;
    zwlr_layer_shell_v1* layerShell;
    xdg_wm_base* wmBase;
    zxdg_output_manager_v1* outputManager;
    wp_viewporter* viewporter;
    wp_fractional_scale_manager_v1* fractionalScaleManager;
    bool surfacesWanted;  // after the first round trip: every output gets its surface at once
    WaylandOutput* outputs[maxOutputs];
    int outputCount;
    WaylandSeat seats[maxSeats];  // a free slot has no seat
    int seatCount;
    bool layoutChanged;  // an output came, went, moved or was configured
    // Since when a seat has had a keyboard and a frame has shown without the keyboard
    // coming to the saver, -1 while it has it or there is none: a lock or another
    // surface holds it.
    int64_t keyboardAwaitedUs;
    int64_t outputsChangedUs;  // when an output last came or went
    // The run: its instances stand on the outputs; input, frame callbacks and the
    // clock go to it.
    SaverSession session;
    int32_t scaleAsked;  // --scale, or 0 for each output's own
};

// Connects to $WAYLAND_DISPLAY and binds the globals. Returns 2 when there is no
// compositor there, 1 when it lacks what is needed, 0 when connected; message says why.
int connectWayland(WaylandClient& client, std::string& message);
// Gives every output its surface and from then on every new output at once.
void createOutputSurfaces(WaylandClient& client);
// Sends what is queued, waits for events until due (steadyNowNs; -1 for no deadline) or
// an end signal, and handles them. Returns 0 when the connection failed.
int serveWayland(WaylandClient& client, int64_t due);
// A shown frame or a new keyboard: from now on the keyboard is awaited, unless it is
// already on a saver's surface, no seat has one or the surfaces are no layer-shell
// overlays.
void awaitKeyboard(WaylandClient& client, int64_t nowUs);
// When the keyboard, still elsewhere, ends the run (steadyNowUs), or -1.
int64_t keyboardDeadlineUs(const WaylandClient& client);
// Ends the run by focusLost once that deadline has passed.
void checkKeyboardDeadline(WaylandClient& client, int64_t nowUs);
// The output's size in device pixels (deviceSizeOf), from what the compositor said.
DeviceSize deviceSizeOf(const WaylandClient& client, const WaylandOutput& output);
// Destroys everything, closes the connection; the session is left alone.
void disconnectWayland(WaylandClient& client);
// An output is gone: its surface and its buffers. The record stays until
// disconnectWayland or forgetRemovedOutputs.
void destroyOutputSurface(WaylandClient& client, WaylandOutput& output);
void forgetRemovedOutputs(WaylandClient& client);
