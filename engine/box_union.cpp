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

bool addToBand(BandWriter& writer, int32_t start, int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    ChangedRect* out = writer.out;
    if (writer.count > start && left <= out[writer.count - 1].right) {
        out[writer.count - 1].right = std::max(out[writer.count - 1].right, right);
        return true;
    }
    if (writer.count == writer.capacity)
        return false;
    out[writer.count++] = ChangedRect{left, top, right, bottom};
    return true;
}

void endBand(BandWriter& writer, int32_t start)
{
    ChangedRect* out = writer.out;
    const int32_t bandCount = writer.count - start;
    if (bandCount == 0)
        return;
    const int32_t top = out[start].top, bottom = out[start].bottom;
    if (bandCount == writer.aboveCount && out[writer.aboveStart].bottom == top &&
        sameColumns(out + writer.aboveStart, out + start, bandCount)) {
        for (int32_t k = 0; k < bandCount; ++k)
            out[writer.aboveStart + k].bottom = bottom;
        writer.count = start;
    } else {
        writer.aboveStart = start;
        writer.aboveCount = bandCount;
    }
}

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
    int32_t activeCount = 0, next = 0;
    BandWriter writer = {out, capacity, 0, 0, 0};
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
        const int32_t start = writer.count;
        for (int32_t k = 0; k < activeCount; ++k) {
            const ChangedRect& box = byTop[active[k]];
            if (!addToBand(writer, start, box.left, box.right, top, bottom))
                return -1;
        }
        endBand(writer, start);
    }
    return writer.count;
}
