// Many changed rectangles merged into a few boxes that waste little.
#include "engine/changed_rect.h"

#include <algorithm>

namespace {

int64_t area(const ChangedRect& r) { return int64_t(r.right - r.left) * int64_t(r.bottom - r.top); }

ChangedRect around(const ChangedRect& a, const ChangedRect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

int32_t mergeIntoFewBoxes(const ChangedRect* region, int32_t count, ChangedRect* boxes)
{
    // Each box keeps the area of what it holds, so that what it wastes is known.
    int64_t held[maxFewBoxes];
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        const ChangedRect& r = region[i];
        if (r.right <= r.left || r.bottom <= r.top)
            continue;
        // The box that grows least; it takes r when little is wasted, or when no box is left.
        int32_t best = -1;
        int64_t bestGrowth = 0;
        for (int32_t k = 0; k < n; ++k) {
            const int64_t growth = area(around(boxes[k], r)) - area(boxes[k]);
            if (best < 0 || growth < bestGrowth) {
                best = k;
                bestGrowth = growth;
            }
        }
        if (best >= 0) {
            const ChangedRect joined = around(boxes[best], r);
            const int64_t wasted = area(joined) - held[best] - area(r);
            if (wasted * 4 <= area(joined) || n == maxFewBoxes) {
                boxes[best] = joined;
                held[best] = std::min(held[best] + area(r), area(joined));
                continue;
            }
        }
        boxes[n] = r;
        held[n] = area(r);
        ++n;
    }
    return n;
}
