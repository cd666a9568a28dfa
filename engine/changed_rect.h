// A rectangle of the frame that changed, the most of them one answer holds, and the
// merge of many into a few for a screen that pays for each rectangle it is given.
#pragma once
#include <cstdint>

// Right and bottom are exclusive.
struct ChangedRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// The most rectangles one answer holds: room for an exact union of the cells, since
// twenty pictures with trail on a 1920 by 1080 frame take up to some 700.
constexpr int32_t maxRegionRects = 2048;

// The most boxes mergeIntoFewBoxes writes: what a compositor or a browser takes as
// damage without paying more for the list than for the pixels.
constexpr int32_t maxFewBoxes = 64;

// Writes at most maxFewBoxes boxes that together cover every rectangle of region; a
// rectangle joins a box when the box around both wastes at most a quarter of its area
// on pixels neither covers. Returns how many boxes were written.
int32_t mergeIntoFewBoxes(const ChangedRect* region, int32_t count, ChangedRect* boxes);
