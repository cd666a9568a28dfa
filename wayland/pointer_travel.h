// When pointer motion ends the saver: more than 4 pixels, across plus down, from where
// the pointer was first seen, as the Windows saver host measures it.
#pragma once

constexpr double pointerTravelAllowed = 4;

// True when the pointer has gone from (startX, startY) to (x, y) far enough to end.
bool pointerTravelEnds(double startX, double startY, double x, double y);
