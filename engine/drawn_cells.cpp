// The cells an instance drew this tick and the last, and the changed rectangles of the
// frame that follow from them, so a front end hands the screen only those.
#include "engine/drawn_cells.h"

#include <algorithm>

#include "assets/sheet_layout.h"

namespace {

bool nearlyTouch(const ChangedRect& a, const ChangedRect& b)
{
    return a.left <= b.right + changedRectMergeGap && b.left <= a.right + changedRectMergeGap &&
           a.top <= b.bottom + changedRectMergeGap && b.top <= a.bottom + changedRectMergeGap;
}

// Grows r by every merged rectangle it nearly touches, so the list stays one of
// rectangles that are pairwise apart.
void addMerged(DrawnCells& drawn, ChangedRect r)
{
    ChangedRect* merged = drawn.merged;
    int32_t& mergedCount = drawn.mergedCount;
    for (int32_t k = 0; k < mergedCount;) {
        if (nearlyTouch(r, merged[k])) {
            r.left = std::min(r.left, merged[k].left);
            r.top = std::min(r.top, merged[k].top);
            r.right = std::max(r.right, merged[k].right);
            r.bottom = std::max(r.bottom, merged[k].bottom);
            merged[k] = merged[--mergedCount];
            k = 0;
        } else {
            ++k;
        }
    }
    merged[mergedCount++] = r;
}

}  // namespace

void resetDrawnCells(DrawnCells& drawn)
{
    drawn.ticks[0] = TickCells{};
    drawn.ticks[1] = TickCells{};
    drawn.current = 0;
    drawn.ticksSinceReset = 0;
    drawn.mergedCount = 0;
    drawn.wholeFrame = true;
}

void markWholeCanvasChanged(DrawnCells& drawn) { drawn.wholeFrame = true; }

void startTickCells(DrawnCells& drawn)
{
    drawn.current ^= 1;
    if (drawn.ticksSinceReset < 2)
        ++drawn.ticksSinceReset;
    drawn.ticks[drawn.current].count = 0;
    drawn.ticks[drawn.current].overflowed = false;
}

namespace {

void noteShape(DrawnCells& drawn, const DrawnShape& shape)
{
    TickCells& cells = drawn.ticks[drawn.current];
    if (cells.count == maxDrawnCells) {
        cells.overflowed = true;
        return;
    }
    cells.cells[cells.count++] = shape;
}

}  // namespace

void noteDrawnBox(DrawnCells& drawn, const ChangedRect& box) { noteShape(drawn, DrawnShape{box, nullptr, 0, 0}); }

void noteDrawnShape(DrawnCells& drawn, const CellShape& shape, int32_t px, int32_t py)
{
    if (shape.box.left < shape.box.right)
        noteShape(drawn, drawnShapeOf(shape, px, py));
}

int32_t changedRects(DrawnCells& drawn, int32_t width, int32_t height, const ChangedRect** rects)
{
    drawn.mergedCount = 0;
    if (drawn.wholeFrame || drawn.ticks[0].overflowed || drawn.ticks[1].overflowed) {
        drawn.wholeFrame = false;
        drawn.merged[drawn.mergedCount++] = ChangedRect{0, 0, width, height};
    } else {
        for (const TickCells& cells : drawn.ticks)
            for (int32_t i = 0; i < cells.count; ++i)
                addMerged(drawn, cells.cells[i].box);
    }
    *rects = drawn.merged;
    return drawn.mergedCount;
}

int32_t changedRegion(DrawnCells& drawn, int32_t width, int32_t height, const ChangedRect** rects)
{
    if (drawn.wholeFrame || drawn.ticks[0].overflowed || drawn.ticks[1].overflowed)
        return changedRects(drawn, width, height, rects);
    int32_t count = 0;
    for (const TickCells& cells : drawn.ticks)
        for (int32_t i = 0; i < cells.count; ++i) {
            drawn.bothTicks[count] = cells.cells[i];
            drawn.bothBoxes[count++] = cells.cells[i].box;
        }
    int32_t regionCount =
        unionOfShapes(drawn.bothTicks, count, drawn.shapeScratch, drawn.region, maxRegionRects);
    if (regionCount < 0)
        regionCount = unionOfBoxes(drawn.bothBoxes, count, drawn.scratch, drawn.region, maxRegionRects);
    if (regionCount < 0)
        return changedRects(drawn, width, height, rects);
    *rects = drawn.region;
    return regionCount;
}

int32_t lastTickRegion(DrawnCells& drawn, const ChangedRect** rects)
{
    const TickCells& last = drawn.ticks[drawn.current ^ 1];
    if (drawn.ticksSinceReset < 2 || last.overflowed)
        return -1;
    *rects = drawn.lastDrawn;
    return unionOfShapes(last.cells, last.count, drawn.shapeScratch, drawn.lastDrawn,
                         maxRegionRects);
}
