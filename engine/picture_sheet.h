// The unpacked picture sheet: logo and bands, 640-byte rows of palette indices. It is
// made once and read by every saver instance of the process; none of them writes it.
#pragma once
#include <cstdint>

#include "assets/sheet_layout.h"
#include "engine/scratch_heap.h"

struct PictureSheet {
    ScratchHeap heap;          // the sheet's own block comes from it
    const uint8_t* pixels;     // past the 4-byte header; null until unpacked
    const CellShape* shapes;   // sheetCellCount of them, measured from the pixels
};

// Unpacks the stored sheet into a block of its own; false when none could be had.
bool unpackSheet(PictureSheet& sheet);
// What each cell of a sheet's pixels draws, index 0 being transparent.
void measureCellShapes(const uint8_t* pixels, CellShape shapes[sheetCellCount]);
// Releases the block; harmless when nothing was unpacked.
void releaseSheet(PictureSheet& sheet);
