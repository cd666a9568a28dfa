// A rectangle less a banded region.
#include "wayland/band_subtract.h"

#include <algorithm>

int32_t subtractBands(const ChangedRect& r, const ChangedRect* bands, int32_t count, ChangedRect* parts,
                      int32_t maxParts)
{
    int32_t n = 0;
    const auto emit = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        if (left >= right || top >= bottom)
            return true;
        if (n == maxParts)
            return false;
        parts[n++] = {left, top, right, bottom};
        return true;
    };
    // The first band that reaches below r's top: bands' bottoms only grow.
    const ChangedRect* end = bands + count;
    const ChangedRect* k = std::partition_point(bands, end, [&](const ChangedRect& b) { return b.bottom <= r.top; });
    int32_t y = r.top;
    while (y < r.bottom) {
        if (k == end || k->top >= r.bottom)
            return emit(r.left, y, r.right, r.bottom) ? n : -1;
        if (k->top > y) {
            if (!emit(r.left, y, r.right, k->top))
                return -1;
            y = k->top;
        }
        // The band's rows that r spans, less the band's rectangles, which go left to right.
        const int32_t bandTop = k->top, bottom = std::min(k->bottom, r.bottom);
        int32_t x = r.left;
        for (; k != end && k->top == bandTop; ++k) {
            if (k->right <= x || k->left >= r.right)
                continue;
            if (!emit(x, y, k->left, bottom))
                return -1;
            x = std::max(x, k->right);
        }
        if (!emit(x, y, r.right, bottom))
            return -1;
        y = bottom;
    }
    return n;
}
