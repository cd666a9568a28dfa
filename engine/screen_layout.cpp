// Where a window's saver instances go, by one rule for every front end.
#include "engine/screen_layout.h"

namespace {

InstancePlace placeAt(const ScreenRect& area, uint32_t dpi, uint32_t seed)
{
    const int32_t s = scaleForDpi(dpi);
    // In 64 bits: a side near INT32_MAX plus the scale must not wrap.
    const auto ceilDiv = [s](int32_t side) { return int32_t((int64_t(side) + s - 1) / s); };
    return InstancePlace{area, s, ceilDiv(area.width), ceilDiv(area.height), seed};
}

}  // namespace

int layOutInstances(const ScreenRect& window, uint32_t windowDpi, const ListedMonitor* monitors, int count,
                    uint32_t seed, InstancePlace* places)
{
    int placed = 0;
    for (int k = 0; k < count && placed < maxInstances; ++k) {
        const ScreenRect& m = monitors[k].rect;
        const int64_t left = int64_t(m.x) - window.x, top = int64_t(m.y) - window.y;
        // A monitor the window does not wholly cover shows nothing of the saver.
        if (m.width <= 0 || m.height <= 0 || left < 0 || top < 0 || left + m.width > window.width ||
            top + m.height > window.height)
            continue;
        const ScreenRect area = {int32_t(left), int32_t(top), m.width, m.height};
        places[placed] = placeAt(area, monitors[k].dpi, monitorSeed(seed, placed));
        ++placed;
    }
    if (placed == 0)
        places[placed++] = placeAt(ScreenRect{0, 0, window.width, window.height}, windowDpi, seed);
    return placed;
}
