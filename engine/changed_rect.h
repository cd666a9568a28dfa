// A rectangle of the frame that changed.
#pragma once
#include <cstdint>

// Right and bottom are exclusive.
struct ChangedRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
