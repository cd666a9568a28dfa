// The cells an instance drew this tick and the last, and the changed rectangles of the
// frame that follow from them, so a front end hands the screen only those.
#pragma once
#include <cstdint>

#include "engine/box_union.h"
#include "engine/changed_rect.h"
#include "engine/shape_union.h"

// Twenty pictures, each drawn with three afterimages.
constexpr int32_t maxDrawnCells = 80;
// Rectangles closer than this are sent as one: a call costs more than a few pixels.
constexpr int32_t changedRectMergeGap = 16;
static_assert(2 * maxDrawnCells <= maxUnionBoxes, "a union takes both ticks' cells");
static_assert(2 * maxDrawnCells <= maxUnionShapes, "a union takes both ticks' cells");
static_assert(2 * maxDrawnCells <= maxRegionRects, "the merged boxes fit one answer");

struct TickCells {
    DrawnShape cells[maxDrawnCells];  // each cell that drew something
    int32_t count;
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
    DrawnShape bothTicks[2 * maxDrawnCells];  // what changedRegion unites
    ChangedRect bothBoxes[2 * maxDrawnCells];
    ChangedRect region[maxRegionRects];        // changedRegion's answer
    ChangedRect lastDrawn[maxRegionRects];     // lastTickRegion's answer
    BoxUnionScratch scratch;
    ShapeUnionScratch shapeScratch;
};

// Forgets what was drawn; the next tick's answer is the whole canvas.
void resetDrawnCells(DrawnCells& drawn);
// The next tick's answer is the whole canvas (the screen lost what it showed).
void markWholeCanvasChanged(DrawnCells& drawn);
// This tick starts: what was drawn so far becomes last tick's.
void startTickCells(DrawnCells& drawn);
// This rectangle of the frame was drawn this tick, all of it.
void noteDrawnBox(DrawnCells& drawn, const ChangedRect& box);
// A sheet cell of this shape was drawn at (px, py) this tick: only the columns its rows
// drew changed, and only those are restored next tick.
void noteDrawnShape(DrawnCells& drawn, const CellShape& shape, int32_t px, int32_t py);
// Last tick's cells together with this tick's, merged where they overlap or nearly
// touch, or the whole width by height canvas; valid until the next tick starts.
// Returns how many rectangles there are.
int32_t changedRects(DrawnCells& drawn, int32_t width, int32_t height, const ChangedRect** rects);
// The pixels of changedRects without the gaps it merges over nor the cells' empty
// corners: the union of what the cells drew, a group of rows at a time, as bands of
// rectangles from the top (see unionOfShapes), for a front end that hands the screen
// many rectangles at the cost of one. Many more rectangles than
// changedRects gives; the union of the cells' boxes, or changedRects' own, when there
// would be too many.
int32_t changedRegion(DrawnCells& drawn, int32_t width, int32_t height, const ChangedRect** rects);
// After startTickCells: the union of what the cells last tick blitted drew, a group
// of rows at a time, or -1 when that is not all known (the first tick
// since a reset, more cells than room, or more rectangles than room).
int32_t lastTickRegion(DrawnCells& drawn, const ChangedRect** rects);
