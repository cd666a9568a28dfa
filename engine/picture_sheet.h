// The unpacked picture sheet: logo and bands, 640-byte rows of palette indices. It is
// made once and read by every saver instance of the process; none of them writes it.
#pragma once
#include <cstdint>

#include "engine/scratch_heap.h"

struct PictureSheet {
    ScratchHeap heap;       // the sheet's own block comes from it
    const uint8_t* pixels;  // past the 4-byte header; null until unpacked
};

// Unpacks the stored sheet into a block of its own; false when none could be had.
bool unpackSheet(PictureSheet& sheet);
// Releases the block; harmless when nothing was unpacked.
void releaseSheet(PictureSheet& sheet);
