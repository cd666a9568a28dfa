// A rectangle less a banded region (rectangles in bands from the top, as the engine's
// exact region comes): what a buffer must still copy of what it missed before the last
// commit, since what changed after it is converted anyway.
#pragma once
#include <cstdint>

#include "engine/changed_rect.h"

// Writes the parts of r that no rectangle of bands covers, at most maxParts of them.
// bands must go down in bands (bandedFromTop). Returns how many were written, or -1
// when they would not fit (then nothing of it may be left out).
int32_t subtractBands(const ChangedRect& r, const ChangedRect* bands, int32_t count, ChangedRect* parts,
                      int32_t maxParts);
