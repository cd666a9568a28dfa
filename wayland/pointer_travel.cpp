// When pointer motion ends the saver.
#include "wayland/pointer_travel.h"

#include <cmath>

bool pointerTravelEnds(double startX, double startY, double x, double y)
{
    return std::fabs(x - startX) + std::fabs(y - startY) > pointerTravelAllowed;
}
