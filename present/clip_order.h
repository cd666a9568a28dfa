// Whether rectangles may be handed to the X server as a banded clip list, which it
// takes as it is instead of sorting and merging them first.
#pragma once
#include <cstdint>

#include "engine/changed_rect.h"

// True when the rectangles go down in bands: each starts a band below the one before or
// continues it (same top and bottom) to the right, without overlapping.
bool bandedFromTop(const ChangedRect* rects, int32_t count);
