// The union of drawn shapes, swept from the top one group of rows at a time.
#include "engine/shape_union.h"

#include <algorithm>

#include "engine/box_union.h"

namespace {

// The group that frame row y lies in, rows above the frame included.
int32_t groupOfRow(int32_t y) { return (y >= 0 ? y : y - shapeGroupRows + 1) / shapeGroupRows; }

// What shape drew in the group of rows [top, top + shapeGroupRows); false when nothing.
bool shapeInGroup(const DrawnShape& shape, int32_t group, ChangedRect& span)
{
    const int32_t top = group * shapeGroupRows;
    if (!shape.groups) {
        span = ChangedRect{shape.box.left, std::max(top, shape.box.top), shape.box.right,
                           std::min(top + shapeGroupRows, shape.box.bottom)};
        return span.top < span.bottom;
    }
    const int32_t k = group - groupOfRow(shape.y);
    if (k < 0 || k >= shapeGroupsPerCell)
        return false;
    const CellBox& box = shape.groups[k];
    if (box.left >= box.right)
        return false;
    span = ChangedRect{shape.x + box.left, shape.y + box.top, shape.x + box.right, shape.y + box.bottom};
    return true;
}

}  // namespace

DrawnShape drawnShapeOf(const CellShape& shape, int32_t x, int32_t y)
{
    const CellBox& box = shape.box;
    const int32_t phase = y - groupOfRow(y) * shapeGroupRows;
    return DrawnShape{ChangedRect{x + box.left, y + box.top, x + box.right, y + box.bottom}, shape.groups[phase], x,
                      y};
}

int32_t unionOfShapes(const DrawnShape* shapes, int32_t count, ShapeUnionScratch& scratch, ChangedRect* out,
                      int32_t capacity)
{
    int32_t* byTop = scratch.byTop;
    int32_t n = 0;
    for (int32_t i = 0; i < count && n < maxUnionShapes; ++i)
        if (shapes[i].box.left < shapes[i].box.right && shapes[i].box.top < shapes[i].box.bottom) {
            byTop[n++] = i;
            // Asked for now, while the sort runs: the sweep reads every shape's groups.
            if (shapes[i].groups) {
                __builtin_prefetch(shapes[i].groups);
                __builtin_prefetch(shapes[i].groups + shapeGroupsPerCell - 1);
            }
        }
    std::sort(byTop, byTop + n, [shapes](int32_t a, int32_t b) { return shapes[a].box.top < shapes[b].box.top; });

    int32_t* active = scratch.active;
    ChangedRect* spans = scratch.spans;
    int32_t activeCount = 0, next = 0;
    BandWriter writer = {out, capacity, 0, 0, 0};
    int32_t group = INT32_MIN;
    while (next < n || activeCount > 0) {
        if (activeCount == 0)
            group = std::max(group, groupOfRow(shapes[byTop[next]].box.top));
        const int32_t top = group * shapeGroupRows;
        // Shapes that ended leave; those that start here join, kept in order of left edge,
        // so their columns below come nearly in order.
        int32_t kept = 0;
        for (int32_t k = 0; k < activeCount; ++k)
            if (shapes[active[k]].box.bottom > top)
                active[kept++] = active[k];
        activeCount = kept;
        for (; next < n && shapes[byTop[next]].box.top < top + shapeGroupRows; ++next) {
            int32_t at = activeCount++;
            for (; at > 0 && shapes[active[at - 1]].box.left > shapes[byTop[next]].box.left; --at)
                active[at] = active[at - 1];
            active[at] = byTop[next];
        }
        int32_t spanCount = 0, bandTop = top + shapeGroupRows, bandBottom = top;
        for (int32_t k = 0; k < activeCount; ++k) {
            ChangedRect span;
            if (!shapeInGroup(shapes[active[k]], group, span))
                continue;
            bandTop = std::min(bandTop, span.top);
            bandBottom = std::max(bandBottom, span.bottom);
            int32_t at = spanCount++;
            for (; at > 0 && spans[at - 1].left > span.left; --at)
                spans[at] = spans[at - 1];
            spans[at] = span;
        }
        ++group;
        const int32_t start = writer.count;
        for (int32_t k = 0; k < spanCount; ++k)
            if (!addToBand(writer, start, spans[k].left, spans[k].right, bandTop, bandBottom))
                return -1;
        endBand(writer, start);
    }
    return writer.count;
}
