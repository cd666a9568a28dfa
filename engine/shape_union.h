// The union of drawn cells as bands of rectangles that do not overlap, each cell taken
// as the columns its rows drew rather than the box around them, so a tick restores and
// a front end sends few pixels that did not change.
#pragma once
#include <cstdint>

#include "assets/sheet_layout.h"
#include "engine/changed_rect.h"

// One drawn cell: the box around what it drew and, for a sheet cell drawn with its
// top-left corner at (x, y), what it drew in each group of shapeGroupRows frame rows it
// meets, from the first (CellShape::groups of its phase). A cell without groups covers
// its box whole.
struct DrawnShape {
    ChangedRect box;
    const CellBox* groups;
    int32_t x;
    int32_t y;
};

// The shape of a sheet cell drawn with its top-left corner at (x, y).
DrawnShape drawnShapeOf(const CellShape& shape, int32_t x, int32_t y);

// The most shapes one union takes: both ticks' cells.
constexpr int32_t maxUnionShapes = 160;

// Room for the sort and the sweep, kept with the caller so a union allocates nothing.
struct ShapeUnionScratch {
    int32_t byTop[maxUnionShapes];
    int32_t active[maxUnionShapes];  // indices into shapes, by left edge
    ChangedRect spans[maxUnionShapes];
};

// Writes the union of count shapes (at most maxUnionShapes; empty ones ignored) to out
// as bands from the top, as unionOfBoxes does, one group of shapeGroupRows rows at a
// time: within a group a shape counts as the box around what it drew there, and a band
// runs from the highest to the lowest row its shapes drew in the group. Returns how
// many rectangles, or -1 when capacity is too few.
int32_t unionOfShapes(const DrawnShape* shapes, int32_t count, ShapeUnionScratch& scratch, ChangedRect* out,
                      int32_t capacity);
