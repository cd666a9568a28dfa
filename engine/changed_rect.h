// A rectangle of the frame that changed, and the most of them one answer holds.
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
