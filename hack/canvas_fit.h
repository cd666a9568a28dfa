// Where a stretched canvas shows in its area: the whole area when the area's shape is
// close to the canvas's, else the largest rectangle of the canvas's shape, centred.
#pragma once
#include <cstdint>

#include "engine/screen_layout.h"

// The part of area (same coordinates) that a canvasWidth by canvasHeight canvas fills;
// the rest stays black. Within a sixteenth of a side the canvas stretches to the
// whole area, so that a near-4:3 preview is filled.
ScreenRect canvasShownArea(const ScreenRect& area, int32_t canvasWidth, int32_t canvasHeight);
