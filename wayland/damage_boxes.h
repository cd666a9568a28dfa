// The exact changed region of a tick (hundreds of small rectangles) merged into a few
// boxes that waste little: what the compositor is told as damage and what each buffer
// copies, since a compositor pays for every damage rectangle it is sent.
#pragma once
#include <cstdint>

#include "engine/changed_rect.h"

constexpr int32_t maxDamageBoxes = 64;

// Writes at most maxDamageBoxes boxes that together cover every rectangle of region;
// a rectangle joins a box when the box around both wastes at most a quarter of its area
// on pixels neither covers. Returns how many boxes were written.
int32_t mergeIntoDamageBoxes(const ChangedRect* region, int32_t count, ChangedRect* boxes);
