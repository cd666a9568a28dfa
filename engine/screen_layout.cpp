// Where a window's saver instances go, by one rule for every front end.
#include "engine/screen_layout.h"

#include "engine/canvas.h"

namespace {

// Whether the canvas made for an area at a scale is the stretched 640 by 480 one.
bool stretchedAt(const ScreenRect& area, int32_t s)
{
    Canvas canvas = {};
    sizeCanvasForClient(canvas, int32_t((int64_t(area.width) + s - 1) / s), int32_t((int64_t(area.height) + s - 1) / s));
    return canvas.stretched != 0;
}

InstancePlace placeAt(const ScreenRect& area, uint32_t dpi, uint32_t seed, FitRule fit, int32_t monitor)
{
    int32_t s = scaleForDpi(dpi);
    if (fit == FitRule::keepShape)
        while (s > 1 && stretchedAt(area, s))
            --s;
    // In 64 bits: a side near INT32_MAX plus the scale must not wrap.
    const auto ceilDiv = [s](int32_t side) { return int32_t((int64_t(side) + s - 1) / s); };
    InstancePlace place = {area, s, ceilDiv(area.width), ceilDiv(area.height), seed, area, monitor};
    if (fit == FitRule::keepShape && stretchedAt(area, s)) {
        Canvas canvas = {};
        sizeCanvasForClient(canvas, place.clientWidth, place.clientHeight);
        place.shown = canvasShownArea(area, canvas.width, canvas.height);
    }
    return place;
}

}  // namespace

ScreenRect canvasShownArea(const ScreenRect& area, int32_t canvasWidth, int32_t canvasHeight)
{
    if (area.width <= 0 || area.height <= 0 || canvasWidth <= 0 || canvasHeight <= 0)
        return area;
    const int64_t w = area.width, h = area.height;
    ScreenRect shown = area;
    if (w * canvasHeight > h * canvasWidth) {
        const int64_t fitted = h * canvasWidth / canvasHeight;  // too wide: full height
        if (fitted == 0 || (w - fitted) * 16 <= w)
            return area;
        shown.width = int32_t(fitted);
        shown.x = area.x + int32_t((w - fitted) / 2);
    } else {
        const int64_t fitted = w * canvasHeight / canvasWidth;  // too tall: full width
        if (fitted == 0 || (h - fitted) * 16 <= h)
            return area;
        shown.height = int32_t(fitted);
        shown.y = area.y + int32_t((h - fitted) / 2);
    }
    return shown;
}

ScreenRect boundingBoxOf(const ListedMonitor* monitors, int count)
{
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (int k = 0; k < count; ++k) {
        const ScreenRect& m = monitors[k].rect;
        if (m.width <= 0 || m.height <= 0)
            continue;
        const int64_t r = int64_t(m.x) + m.width, b = int64_t(m.y) + m.height;
        left = any && left < m.x ? left : m.x;
        top = any && top < m.y ? top : m.y;
        right = any && right > r ? right : r;
        bottom = any && bottom > b ? bottom : b;
        any = true;
    }
    return ScreenRect{int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
}

int layOutInstances(const ScreenRect& window, uint32_t windowDpi, const ListedMonitor* monitors, int count,
                    uint32_t seed, InstancePlace* places, FitRule fit)
{
    // The primary first, wherever the platform lists it; the others keep their order.
    int primary = -1;
    for (int k = 0; k < count && primary < 0; ++k)
        if (monitors[k].primary)
            primary = k;
    int placed = 0;
    for (int n = 0; n < count && placed < maxInstances; ++n) {
        const int k = primary < 0 ? n : n == 0 ? primary : n <= primary ? n - 1 : n;
        const ScreenRect& m = monitors[k].rect;
        const int64_t left = int64_t(m.x) - window.x, top = int64_t(m.y) - window.y;
        // A monitor the window does not wholly cover shows nothing of the saver.
        if (m.width <= 0 || m.height <= 0 || left < 0 || top < 0 || left + m.width > window.width ||
            top + m.height > window.height)
            continue;
        const ScreenRect area = {int32_t(left), int32_t(top), m.width, m.height};
        places[placed] = placeAt(area, monitors[k].dpi, monitorSeed(seed, placed), fit, k);
        ++placed;
    }
    if (placed == 0)
        places[placed++] = placeAt(ScreenRect{0, 0, window.width, window.height}, windowDpi, seed, fit, -1);
    return placed;
}
