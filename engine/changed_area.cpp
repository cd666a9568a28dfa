// Which parts of the frame changed since the last tick, as a few rectangles, so a
// front end hands the screen only those.
#include "engine/changed_area.h"

#include <algorithm>

#include "assets/sheet_layout.h"
#include "engine/canvas.h"

namespace {

struct DrawnCells {
    ChangedRect cells[maxDrawnCells];
    int32_t count;
    bool overflowed;  // more cells than room: treat the whole canvas as drawn
};

DrawnCells drawn[2];
int32_t current = 0;
bool wholeFrame = true;
ChangedRect merged[2 * maxDrawnCells];
int32_t mergedCount = 0;

bool nearlyTouch(const ChangedRect& a, const ChangedRect& b)
{
    return a.left <= b.right + changedRectMergeGap && b.left <= a.right + changedRectMergeGap &&
           a.top <= b.bottom + changedRectMergeGap && b.top <= a.bottom + changedRectMergeGap;
}

// Grows r by every merged rectangle it nearly touches, so the list stays one of
// rectangles that are pairwise apart.
void addMerged(ChangedRect r)
{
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

void resetChangedAreas()
{
    drawn[0] = DrawnCells{};
    drawn[1] = DrawnCells{};
    mergedCount = 0;
    wholeFrame = true;
}

void markWholeFrameChanged() { wholeFrame = true; }

void startTickAreas()
{
    current ^= 1;
    drawn[current].count = 0;
    drawn[current].overflowed = false;
}

void noteDrawnBox(const ChangedRect& box)
{
    DrawnCells& cells = drawn[current];
    if (cells.count == maxDrawnCells) {
        cells.overflowed = true;
        return;
    }
    cells.cells[cells.count++] = box;
}

void noteDrawnShape(int32_t bandRow, int32_t column, int32_t px, int32_t py)
{
    const CellBox& box = cellDrawnBox[(bandRow - firstBandRow) / cellHeight][column];
    if (box.left < box.right)
        noteDrawnBox(ChangedRect{px + box.left, py + box.top, px + box.right, py + box.bottom});
}

int32_t changedRects(const ChangedRect** rects)
{
    mergedCount = 0;
    if (wholeFrame || drawn[0].overflowed || drawn[1].overflowed) {
        wholeFrame = false;
        merged[mergedCount++] = ChangedRect{0, 0, canvas.width, canvas.height};
    } else {
        for (const DrawnCells& cells : drawn)
            for (int32_t i = 0; i < cells.count; ++i)
                addMerged(cells.cells[i]);
    }
    *rects = merged;
    return mergedCount;
}
