// The cells an instance drew this tick and the last, and the changed rectangles of the
// frame that follow from them, so a front end hands the screen only those.
#pragma once
#include <cstdint>

#include "engine/box_union.h"
#include "engine/changed_rect.h"

// Twenty pictures, each drawn with three afterimages.
constexpr int32_t maxDrawnCells = 80;
// Rectangles closer than this are sent as one: a call costs more than a few pixels.
constexpr int32_t changedRectMergeGap = 16;
static_assert(2 * maxDrawnCells <= maxUnionBoxes, "a union takes both ticks' cells");
static_assert(2 * maxDrawnCells <= maxRegionRects, "the merged boxes fit one answer");

struct TickCells {
    ChangedRect cells[maxDrawnCells];  // the box around what each cell drew
    int32_t count;
    ChangedRect blitted[maxDrawnCells];  // each blitted cell whole, whatever it drew
    int32_t blittedCount;
    bool overflowed;  // more cells than room: treat the whole canvas as drawn
};

// One instance's record of what it drew this tick and the last.
struct DrawnCells {
    TickCells ticks[2];
    int32_t current;          // which of ticks is this tick's
    int32_t ticksSinceReset;  // up to 2: with 2, ticks holds all that last tick drew
    bool wholeFrame;          // the next answer is the whole canvas
    ChangedRect merged[2 * maxDrawnCells];     // changedRects' answer
    int32_t mergedCount;
    ChangedRect bothTicks[2 * maxDrawnCells];  // what changedRegion unites
    ChangedRect region[maxRegionRects];        // changedRegion's answer
    ChangedRect lastDrawn[maxRegionRects];     // lastTickRegion's answer
    BoxUnionScratch scratch;
};

// Forgets what was drawn; the next tick's answer is the whole canvas.
void resetDrawnCells(DrawnCells& drawn);
// The next tick's answer is the whole canvas (the screen lost what it showed).
void markWholeCanvasChanged(DrawnCells& drawn);
// This tick starts: what was drawn so far becomes last tick's.
void startTickCells(DrawnCells& drawn);
// This rectangle of the frame was drawn this tick.
void noteDrawnBox(DrawnCells& drawn, const ChangedRect& box);
// The sheet cell of band row bandRow and column was drawn at (px, py) this tick: only
// the box around its drawn pixels changed, and the whole cell is restored next tick.
void noteDrawnShape(DrawnCells& drawn, int32_t bandRow, int32_t column, int32_t px, int32_t py);
// Last tick's cells together with this tick's, merged where they overlap or nearly
// touch, or the whole width by height canvas; valid until the next tick starts.
// Returns how many rectangles there are.
int32_t changedRects(DrawnCells& drawn, int32_t width, int32_t height, const ChangedRect** rects);
// The same pixels as changedRects without the gaps it merges over: the exact union of
// the cells, as bands of rectangles from the top (see unionOfBoxes), for a front end
// that hands the screen many rectangles at the cost of one. Many more rectangles than
// changedRects gives, and changedRects' own when there would be too many.
int32_t changedRegion(DrawnCells& drawn, int32_t width, int32_t height, const ChangedRect** rects);
// After startTickCells: the union of the cells last tick blitted, whole, or -1 when
// they are not all known (the first tick since a reset, or more cells than room).
int32_t lastTickRegion(DrawnCells& drawn, const ChangedRect** rects);
