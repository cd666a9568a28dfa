// The union of boxes, swept from the top one band at a time: a band runs between two
// consecutive edges, so the same boxes cover all of it.
#include "engine/box_union.h"

#include <algorithm>

namespace {

bool sameColumns(const ChangedRect* a, const ChangedRect* b, int32_t count)
{
    for (int32_t k = 0; k < count; ++k)
        if (a[k].left != b[k].left || a[k].right != b[k].right)
            return false;
    return true;
}

}  // namespace

int32_t unionOfBoxes(const ChangedRect* boxes, int32_t count, BoxUnionScratch& scratch, ChangedRect* out,
                     int32_t capacity)
{
    ChangedRect* byTop = scratch.byTop;
    int32_t n = 0;
    for (int32_t i = 0; i < count && n < maxUnionBoxes; ++i)
        if (boxes[i].left < boxes[i].right && boxes[i].top < boxes[i].bottom)
            byTop[n++] = boxes[i];
    std::sort(byTop, byTop + n, [](const ChangedRect& a, const ChangedRect& b) { return a.top < b.top; });
    int32_t* edges = scratch.edges;
    for (int32_t i = 0; i < n; ++i) {
        edges[2 * i] = byTop[i].top;
        edges[2 * i + 1] = byTop[i].bottom;
    }
    std::sort(edges, edges + 2 * n);
    const int32_t edgeCount = int32_t(std::unique(edges, edges + 2 * n) - edges);

    int32_t* active = scratch.active;
    int32_t activeCount = 0, next = 0, outCount = 0;
    int32_t aboveStart = 0, aboveCount = 0;  // the band just above, in out
    for (int32_t e = 0; e + 1 < edgeCount; ++e) {
        const int32_t top = edges[e], bottom = edges[e + 1];
        // Boxes that ended leave; those that start here join, kept in order of left edge.
        int32_t kept = 0;
        for (int32_t k = 0; k < activeCount; ++k)
            if (byTop[active[k]].bottom > top)
                active[kept++] = active[k];
        activeCount = kept;
        for (; next < n && byTop[next].top == top; ++next) {
            int32_t at = activeCount++;
            for (; at > 0 && byTop[active[at - 1]].left > byTop[next].left; --at)
                active[at] = active[at - 1];
            active[at] = next;
        }
        const int32_t start = outCount;
        for (int32_t k = 0; k < activeCount; ++k) {
            const ChangedRect& box = byTop[active[k]];
            if (outCount > start && box.left <= out[outCount - 1].right) {
                out[outCount - 1].right = std::max(out[outCount - 1].right, box.right);
                continue;
            }
            if (outCount == capacity)
                return -1;
            out[outCount++] = ChangedRect{box.left, top, box.right, bottom};
        }
        const int32_t bandCount = outCount - start;
        if (bandCount == 0)
            continue;
        if (bandCount == aboveCount && out[aboveStart].bottom == top &&
            sameColumns(out + aboveStart, out + start, bandCount)) {
            for (int32_t k = 0; k < bandCount; ++k)
                out[aboveStart + k].bottom = bottom;
            outCount = start;
        } else {
            aboveStart = start;
            aboveCount = bandCount;
        }
    }
    return outCount;
}
