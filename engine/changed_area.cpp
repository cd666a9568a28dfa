// Which parts of the frame changed since the last tick, as a few rectangles, so a
// front end hands the screen only those.
#include "engine/changed_area.h"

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
void addMerged(ChangedArea& area, ChangedRect r)
{
    ChangedRect* merged = area.merged;
    int32_t& mergedCount = area.mergedCount;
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

void resetChangedAreas(ChangedArea& area)
{
    area.drawn[0] = DrawnCells{};
    area.drawn[1] = DrawnCells{};
    area.current = 0;
    area.ticksSinceReset = 0;
    area.mergedCount = 0;
    area.wholeFrame = true;
}

void markWholeFrameChanged(ChangedArea& area) { area.wholeFrame = true; }

void startTickAreas(ChangedArea& area)
{
    area.current ^= 1;
    if (area.ticksSinceReset < 2)
        ++area.ticksSinceReset;
    area.drawn[area.current].count = 0;
    area.drawn[area.current].blittedCount = 0;
    area.drawn[area.current].overflowed = false;
}

void noteDrawnBox(ChangedArea& area, const ChangedRect& box)
{
    DrawnCells& cells = area.drawn[area.current];
    if (cells.count == maxDrawnCells) {
        cells.overflowed = true;
        return;
    }
    cells.cells[cells.count++] = box;
}

void noteDrawnShape(ChangedArea& area, int32_t bandRow, int32_t column, int32_t px, int32_t py)
{
    DrawnCells& cells = area.drawn[area.current];
    if (cells.blittedCount == maxDrawnCells) {
        cells.overflowed = true;
        return;
    }
    cells.blitted[cells.blittedCount++] = ChangedRect{px, py, px + cellWidth, py + cellHeight};
    const CellBox& box = cellDrawnBox[(bandRow - firstBandRow) / cellHeight][column];
    if (box.left < box.right)
        noteDrawnBox(area, ChangedRect{px + box.left, py + box.top, px + box.right, py + box.bottom});
}

int32_t changedRects(ChangedArea& area, int32_t width, int32_t height, const ChangedRect** rects)
{
    area.mergedCount = 0;
    if (area.wholeFrame || area.drawn[0].overflowed || area.drawn[1].overflowed) {
        area.wholeFrame = false;
        area.merged[area.mergedCount++] = ChangedRect{0, 0, width, height};
    } else {
        for (const DrawnCells& cells : area.drawn)
            for (int32_t i = 0; i < cells.count; ++i)
                addMerged(area, cells.cells[i]);
    }
    *rects = area.merged;
    return area.mergedCount;
}

int32_t changedRegion(ChangedArea& area, int32_t width, int32_t height, const ChangedRect** rects)
{
    if (area.wholeFrame || area.drawn[0].overflowed || area.drawn[1].overflowed)
        return changedRects(area, width, height, rects);
    ChangedRect* both = area.merged;  // free until changedRects is asked
    int32_t count = 0;
    for (const DrawnCells& cells : area.drawn)
        for (int32_t i = 0; i < cells.count; ++i)
            both[count++] = cells.cells[i];
    const int32_t regionCount = unionOfBoxes(both, count, area.scratch, area.region, maxRegionRects);
    if (regionCount < 0)
        return changedRects(area, width, height, rects);
    area.mergedCount = 0;
    *rects = area.region;
    return regionCount;
}

int32_t lastTickRegion(ChangedArea& area, const ChangedRect** rects)
{
    const DrawnCells& last = area.drawn[area.current ^ 1];
    if (area.ticksSinceReset < 2 || last.overflowed)
        return -1;
    *rects = area.lastDrawn;
    return unionOfBoxes(last.blitted, last.blittedCount, area.scratch, area.lastDrawn, maxRegionRects);
}
