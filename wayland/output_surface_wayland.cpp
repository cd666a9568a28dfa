// Each output's surface and the wl_shm buffers that show its saver.
#include "wayland/output_surface_wayland.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "posix/steady_clock.h"
#include "present/clip_order.h"
#include "present/pixel_conversion.h"
#include "wayland/band_subtract.h"
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// wl_shm's XRGB8888: a little-endian 32-bit word, red in bits 16 to 23. The unused byte
// is set, so that a reader taking it for alpha (weston's screenshooter) sees it opaque.
const PixelLayout xrgbLayout = {4, 0, 0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFF000000u};
const uint32_t xrgbBlack = xrgbLayout.opaqueBits;

// The palette in XRGB8888, as constant as the palette.
const uint32_t* xrgbTable()
{
    static const struct Table {
        uint32_t pixels[256];
    } table = [] {
        Table t = {};
        buildPixelTable(saverPalette(), xrgbLayout, t.pixels);
        return t;
    }();
    return table.pixels;
}

void configured(WaylandOutput& o, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) {
        // A full-screen toplevel may be left to choose: the output's own size.
        width = o.modeWidth / (o.scale > 0 ? o.scale : 1);
        height = o.modeHeight / (o.scale > 0 ? o.scale : 1);
    }
    if (width != o.width || height != o.height || !o.configured)
        o.client->layoutChanged = true;
    o.width = width;
    o.height = height;
    o.configured = width > 0 && height > 0;
}

void layerConfigure(void* data, zwlr_layer_surface_v1* surface, uint32_t serial, uint32_t width, uint32_t height)
{
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    configured(*static_cast<WaylandOutput*>(data), int32_t(width), int32_t(height));
}

void layerClosed(void* data, zwlr_layer_surface_v1*)
{
    auto* o = static_cast<WaylandOutput*>(data);
    o->closed = true;
    o->client->layoutChanged = true;
}

const zwlr_layer_surface_v1_listener layerListener = {layerConfigure, layerClosed};

// The toplevel's size comes first, the xdg_surface's configure closes the sequence.
void toplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*)
{
    auto* o = static_cast<WaylandOutput*>(data);
    o->proposedWidth = width;
    o->proposedHeight = height;
}
void toplevelClose(void* data, xdg_toplevel*)
{
    auto* o = static_cast<WaylandOutput*>(data);
    o->closed = true;
    o->client->layoutChanged = true;
}
void toplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
constexpr xdg_toplevel_listener makeToplevelListener()
{
    xdg_toplevel_listener l = {};
    l.configure = toplevelConfigure;
    l.close = toplevelClose;
    l.configure_bounds = toplevelBounds;
    return l;
}
constexpr xdg_toplevel_listener toplevelListener = makeToplevelListener();

void xdgSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial)
{
    auto* o = static_cast<WaylandOutput*>(data);
    xdg_surface_ack_configure(surface, serial);
    configured(*o, o->proposedWidth, o->proposedHeight);
}
const xdg_surface_listener xdgSurfaceListener = {xdgSurfaceConfigure};

void preferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale)
{
    auto* o = static_cast<WaylandOutput*>(data);
    if (scale != o->preferredScale120)
        o->client->layoutChanged = true;
    o->preferredScale120 = scale;
}
const wp_fractional_scale_v1_listener fractionalScaleListener = {preferredScale};

void bufferRelease(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy = false; }
const wl_buffer_listener bufferListener = {bufferRelease};

void frameDone(void* data, wl_callback* callback, uint32_t)
{
    auto* o = static_cast<WaylandOutput*>(data);
    wl_callback_destroy(callback);
    o->frameCallback = nullptr;
    noteFrameTaken(o->client->session, steadyNowUs());
}
const wl_callback_listener frameListener = {frameDone};

// The buffer's scale, or its device size shown at the surface's through the viewport;
// the whole surface opaque, so that the compositor need draw nothing under it.
void setShownSize(WaylandOutput& o)
{
    if (!o.opaqueSet) {
        wl_region* region = wl_compositor_create_region(o.client->compositor);
        wl_region_add(region, 0, 0, o.width, o.height);
        wl_surface_set_opaque_region(o.surface, region);
        wl_region_destroy(region);
        o.opaqueSet = true;
    }
    wl_surface_set_buffer_scale(o.surface, o.viewported ? 1 : o.bufferScale);
    if (o.viewport) {
        if (o.viewported)
            wp_viewport_set_destination(o.viewport, o.width, o.height);
        else
            wp_viewport_set_destination(o.viewport, -1, -1);
    }
}

void destroyBuffer(ShmBuffer& b)
{
    if (b.buffer)
        wl_buffer_destroy(b.buffer);
    if (b.data)
        munmap(b.data, b.size);
    b = ShmBuffer{};
}

int makeBuffer(const WaylandClient& c, ShmBuffer& b, int32_t width, int32_t height)
{
    b = ShmBuffer{};
    const int32_t stride = width * 4;
    const size_t size = size_t(stride) * size_t(height);
    const int fd = memfd_create("zintra-wayland", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (ftruncate(fd, off_t(size)) != 0) {
        close(fd);
        return 0;
    }
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return 0;
    }
    wl_shm_pool* pool = wl_shm_create_pool(c.shm, fd, int32_t(size));
    b.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(b.buffer, &bufferListener, &b);
    b.data = static_cast<uint8_t*>(data);
    b.size = size;
    b.width = width;
    b.height = height;
    b.stride = stride;
    markWholePending(b.pending);
    return 1;
}

// Where an instance's frame shows in a buffer of its output: the enlarged canvas from
// the buffer's corner, cut to the buffer, or a stretched canvas nearest neighbour over
// the part of the area it shows in, black around it.
struct FrameImage {
    FrameView frame;
    ImageView view;  // its corner at (x, y) of the buffer
    int32_t x, y;
    int32_t cutWidth, cutHeight;  // what of the view lies inside the buffer
};

FrameImage imageOf(const ShmBuffer& b, const SessionInstance& instance)
{
    FrameImage image = {};
    image.frame = saverFrame(instance.saver);
    const InstancePlace& place = instance.place;
    if (image.frame.stretched) {
        image.x = std::max(0, place.shown.x - place.area.x);
        image.y = std::max(0, place.shown.y - place.area.y);
        image.view = {b.data + size_t(image.y) * size_t(b.stride) + size_t(image.x) * 4, b.stride, place.shown.width,
                      place.shown.height};
    } else {
        image.view = {b.data, b.stride, image.frame.width * place.scale, image.frame.height * place.scale};
    }
    image.cutWidth = std::max(0, std::min(image.view.width, b.width - image.x));
    image.cutHeight = std::max(0, std::min(image.view.height, b.height - image.y));
    return image;
}

// The view's rectangle that shows a frame rectangle, cut to the buffer.
bool viewRect(const ChangedRect& frameRect, const FrameImage& image, ChangedRect& r)
{
    r = imageRectForFrameRect(frameRect, image.frame, image.view);
    r.right = std::min(r.right, image.cutWidth);
    r.bottom = std::min(r.bottom, image.cutHeight);
    return r.right > r.left && r.bottom > r.top;
}

void fillRect(ShmBuffer& b, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t pixel)
{
    for (int32_t y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(b.data + size_t(y) * size_t(b.stride));
        std::fill(row + left, row + right, pixel);
    }
}

// The buffer around a stretched canvas's image, black.
void fillAround(ShmBuffer& b, const FrameImage& image)
{
    const int32_t right = image.x + image.cutWidth, bottom = image.y + image.cutHeight;
    fillRect(b, 0, 0, b.width, image.y, xrgbBlack);
    fillRect(b, 0, bottom, b.width, b.height, xrgbBlack);
    fillRect(b, 0, image.y, image.x, bottom, xrgbBlack);
    fillRect(b, right, image.y, b.width, bottom, xrgbBlack);
}

// Converts frame rectangles into the buffer, or the whole frame.
void convertInto(const SessionInstance& instance, ShmBuffer& b, const PendingRects& rects)
{
    const uint32_t* table = xrgbTable();
    const FrameImage image = imageOf(b, instance);
    if (rects.whole)
        fillAround(b, image);
    const ChangedRect whole = {0, 0, image.frame.width, image.frame.height};
    const int32_t count = rects.whole ? 1 : rects.count;
    for (int32_t i = 0; i < count; ++i) {
        ChangedRect r;
        if (viewRect(rects.whole ? whole : rects.rects[i], image, r))
            convertRect(r, image.frame, table, xrgbLayout, image.view);
    }
}

// Copies frame rectangles from the buffer last committed, which shows the frame of that
// commit: the compositor may still read it, and so may we.
void copyRect(const ShmBuffer& from, ShmBuffer& to, const ChangedRect& frameRect, const FrameImage& image)
{
    ChangedRect r;
    if (!viewRect(frameRect, image, r))
        return;
    const size_t bytes = size_t(r.right - r.left) * 4;
    const size_t left = size_t(image.x + r.left) * 4;
    for (int32_t y = image.y + r.top; y < image.y + r.bottom; ++y)
        std::memcpy(to.data + size_t(y) * size_t(to.stride) + left, from.data + size_t(y) * size_t(from.stride) + left,
                    bytes);
}

// What the buffer missed before the last commit, less what changed since (converted
// next), when that is one tick's banded region.
void copyFromLast(const WaylandOutput& o, const SessionInstance& instance, const ShmBuffer& from, ShmBuffer& to)
{
    if (to.pending.whole) {
        std::memcpy(to.data, from.data, to.size);
        return;
    }
    const FrameImage image = imageOf(to, instance);
    const PendingRects& since = o.sinceCommit;
    const bool banded = bandedFromTop(since.rects, since.count);
    ChangedRect parts[64];
    for (int32_t i = 0; i < to.pending.count; ++i) {
        const int32_t n = banded ? subtractBands(to.pending.rects[i], since.rects, since.count, parts, 64) : -1;
        if (n < 0)
            copyRect(from, to, to.pending.rects[i], image);
        for (int32_t k = 0; k < n; ++k)
            copyRect(from, to, parts[k], image);
    }
}

// Brings the buffer to the latest frame: what changed up to the last commit is copied
// from that commit's buffer, what changed since is converted, once.
void bringUpToDate(WaylandOutput& o, const SessionInstance& instance, ShmBuffer& b)
{
    ShmBuffer* last = o.lastCommitted;
    const bool lastUsable = last && last != &b && last->buffer && last->width == b.width && last->height == b.height;
    if (!o.sinceCommit.whole && (b.pending.whole || b.pending.count > 0)) {
        if (lastUsable)
            copyFromLast(o, instance, *last, b);
        else
            markWholePending(o.sinceCommit);
    }
    convertInto(instance, b, o.sinceCommit);
    clearPending(b.pending);
    for (ShmBuffer& other : o.buffers) {
        if (&other == &b || !other.buffer)
            continue;
        if (o.sinceCommit.whole)
            markWholePending(other.pending);
        else
            addPending(other.pending, o.sinceCommit.rects, o.sinceCommit.count);
    }
    clearPending(o.sinceCommit);
    o.lastCommitted = &b;
}

}  // namespace

void createSurfaceFor(WaylandClient& c, WaylandOutput& o)
{
    if (o.surface)
        return;
    o.surface = wl_compositor_create_surface(c.compositor);
    if (c.viewporter)
        o.viewport = wp_viewporter_get_viewport(c.viewporter, o.surface);
    if (c.fractionalScaleManager) {
        o.fractionalScale = wp_fractional_scale_manager_v1_get_fractional_scale(c.fractionalScaleManager, o.surface);
        wp_fractional_scale_v1_add_listener(o.fractionalScale, &fractionalScaleListener, &o);
    }
    if (c.layerShell) {
        o.layerSurface = zwlr_layer_shell_v1_get_layer_surface(c.layerShell, o.surface, o.output,
                                                               ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "zintra");
        zwlr_layer_surface_v1_add_listener(o.layerSurface, &layerListener, &o);
        zwlr_layer_surface_v1_set_anchor(o.layerSurface, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_size(o.layerSurface, 0, 0);
        zwlr_layer_surface_v1_set_exclusive_zone(o.layerSurface, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(o.layerSurface, 1);
    } else {
        o.xdgSurface = xdg_wm_base_get_xdg_surface(c.wmBase, o.surface);
        xdg_surface_add_listener(o.xdgSurface, &xdgSurfaceListener, &o);
        o.toplevel = xdg_surface_get_toplevel(o.xdgSurface);
        xdg_toplevel_add_listener(o.toplevel, &toplevelListener, &o);
        xdg_toplevel_set_title(o.toplevel, "Zintra");
        xdg_toplevel_set_app_id(o.toplevel, "zintra-wayland");
        xdg_toplevel_set_fullscreen(o.toplevel, o.output);
    }
    wl_surface_commit(o.surface);
}

void dropBuffers(WaylandOutput& o)
{
    for (ShmBuffer& b : o.buffers)
        destroyBuffer(b);
    o.lastCommitted = nullptr;
    o.blackShown = false;
    o.opaqueSet = false;
    markWholePending(o.damage);
    markWholePending(o.sinceCommit);
}

void destroySurfaceOf(WaylandClient& c, WaylandOutput& o)
{
    dropBuffers(o);
    if (o.frameCallback) {
        wl_callback_destroy(o.frameCallback);
        o.frameCallback = nullptr;
        bool othersWait = false;
        for (int i = 0; i < c.outputCount; ++i)
            othersWait = othersWait || c.outputs[i]->frameCallback;
        if (!othersWait)
            noteFrameTaken(c.session, steadyNowUs());
    }
    if (o.layerSurface)
        zwlr_layer_surface_v1_destroy(o.layerSurface);
    if (o.toplevel)
        xdg_toplevel_destroy(o.toplevel);
    if (o.xdgSurface)
        xdg_surface_destroy(o.xdgSurface);
    if (o.viewport)
        wp_viewport_destroy(o.viewport);
    if (o.fractionalScale)
        wp_fractional_scale_v1_destroy(o.fractionalScale);
    if (o.surface)
        wl_surface_destroy(o.surface);
    o.viewport = nullptr;
    o.fractionalScale = nullptr;
    o.preferredScale120 = 0;
    o.frameCallback = nullptr;
    o.layerSurface = nullptr;
    o.toplevel = nullptr;
    o.xdgSurface = nullptr;
    o.surface = nullptr;
    o.configured = false;
}

void noteChangedRegion(WaylandOutput& o, const ChangedRect* region, int32_t count)
{
    addPending(o.sinceCommit, region, count);
    ChangedRect boxes[maxFewBoxes];
    const int32_t boxCount = mergeIntoFewBoxes(region, count, boxes);
    addPending(o.damage, boxes, boxCount);
}

void noteWholeFrameChanged(WaylandOutput& o)
{
    markWholePending(o.damage);
    markWholePending(o.sinceCommit);
    for (ShmBuffer& b : o.buffers)
        markWholePending(b.pending);
}

namespace {

// An output beyond the session's instances is covered all the same, black, once: no
// frame callback, so the run never waits for it.
int showBlack(WaylandOutput& o)
{
    ShmBuffer& b = o.buffers[0];
    if (!makeBuffer(*o.client, b, o.bufferWidth, o.bufferHeight))
        return 0;
    fillRect(b, 0, 0, b.width, b.height, xrgbBlack);
    wl_surface_attach(o.surface, b.buffer, 0, 0);
    setShownSize(o);
    wl_surface_damage(o.surface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(o.surface);
    b.busy = true;
    o.blackShown = true;
    return 1;
}

}  // namespace

int presentOutput(WaylandClient& c, WaylandOutput& o, int64_t nowUs)
{
    if (o.instance < 0 && o.surface && o.configured && !o.blackShown && o.bufferWidth > 0 && o.bufferHeight > 0)
        return showBlack(o);
    if (o.instance < 0 || o.instance >= c.session.count || !o.surface || !o.configured || o.frameCallback)
        return 1;
    const SessionInstance& instance = c.session.instances[o.instance];
    if (!instance.made || instance.ticks == 0 || (!o.damage.whole && o.damage.count == 0))
        return 1;
    const int32_t width = o.bufferWidth, height = o.bufferHeight;
    if (width <= 0 || height <= 0)
        return 1;
    ShmBuffer* chosen = nullptr;
    for (ShmBuffer& b : o.buffers)
        if (b.buffer && !b.busy && b.width == width && b.height == height) {
            chosen = &b;
            break;
        }
    if (!chosen)
        for (ShmBuffer& b : o.buffers)
            if (!b.buffer) {
                if (!makeBuffer(c, b, width, height))
                    return 0;
                chosen = &b;
                break;
            }
    if (!chosen)
        return 1;  // the compositor holds every buffer: the next release brings the frame
    bringUpToDate(o, instance, *chosen);
    wl_surface_attach(o.surface, chosen->buffer, 0, 0);
    setShownSize(o);
    if (o.damage.whole || c.compositorVersion < 4) {
        wl_surface_damage(o.surface, 0, 0, INT32_MAX, INT32_MAX);
    } else {
        const FrameImage image = imageOf(*chosen, instance);
        for (int32_t i = 0; i < o.damage.count; ++i) {
            ChangedRect r;
            if (viewRect(o.damage.rects[i], image, r))
                wl_surface_damage_buffer(o.surface, image.x + r.left, image.y + r.top, r.right - r.left,
                                         r.bottom - r.top);
        }
    }
    clearPending(o.damage);
    o.frameCallback = wl_surface_frame(o.surface);
    wl_callback_add_listener(o.frameCallback, &frameListener, &o);
    wl_surface_commit(o.surface);
    noteFrameHanded(c.session, nowUs);
    chosen->busy = true;
    awaitKeyboard(c, nowUs);
    return 1;
}
