// Which parts of the frame changed since the last tick, as a few rectangles, so a
// front end hands the screen only those.
#include "engine/changed_area.h"

#include <algorithm>

#include "assets/picture_sheet.h"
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

// Each sheet cell's drawn box, from the cell's top-left corner; empty when the cell is
// all transparent.
struct CellShapes {
    ChangedRect box[bandCount][cellColumns];
};

constexpr CellShapes wholeCells()
{
    CellShapes shapes{};
    for (auto& band : shapes.box)
        for (ChangedRect& box : band)
            box = ChangedRect{0, 0, cellWidth, cellHeight};
    return shapes;
}

CellShapes cellShapes = wholeCells();

void noteDrawnBox(const ChangedRect& box)
{
    DrawnCells& cells = drawn[current];
    if (cells.count == maxDrawnCells) {
        cells.overflowed = true;
        return;
    }
    cells.cells[cells.count++] = box;
}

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

void noteDrawnCell(int32_t px, int32_t py) { noteDrawnBox(ChangedRect{px, py, px + cellWidth, py + cellHeight}); }

void measureCellShapes()
{
    for (int32_t band = 0; band < bandCount; ++band)
        for (int32_t column = 0; column < cellColumns; ++column) {
            const uint8_t* cell = pictureSheet + (firstBandRow + band * cellHeight) * sheetWidth + column * cellWidth;
            ChangedRect box{cellWidth, cellHeight, 0, 0};
            for (int32_t y = 0; y < cellHeight; ++y)
                for (int32_t x = 0; x < cellWidth; ++x)
                    if (cell[y * sheetWidth + x] != 0) {
                        box.left = std::min(box.left, x);
                        box.top = std::min(box.top, y);
                        box.right = std::max(box.right, x + 1);
                        box.bottom = std::max(box.bottom, y + 1);
                    }
            cellShapes.box[band][column] = box;
        }
}

void noteDrawnShape(int32_t bandRow, int32_t column, int32_t px, int32_t py)
{
    const ChangedRect& box = cellShapes.box[(bandRow - firstBandRow) / cellHeight][column];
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
