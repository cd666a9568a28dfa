// An output's size in device pixels and its place in the device-pixel layout.
#include "wayland/device_size.h"

#include "engine/screen_layout.h"

// Works out an output's drawing size, the DPI that size implies and where a logical coordinate
// falls in it, in integers throughout. The fractional products are widened to 64 bits before
// dividing, and half the divisor is added first so that the result rounds.
DeviceSize deviceSizeOf(const OutputDescription& o)
{
    const int32_t s = o.scale > 0 ? o.scale : 1;
    DeviceSize d = {o.surfaceWidth * s, o.surfaceHeight * s, false};
    if (!o.viewporter || o.surfaceWidth <= 0 || o.surfaceHeight <= 0)
        return d;
    int32_t w = 0, h = 0;
    if (o.preferredScale120 > 0) {
        // The protocol's rule: the surface size times the scale, rounded half away from 0.
        w = int32_t((int64_t(o.surfaceWidth) * o.preferredScale120 + 60) / 120);
        h = int32_t((int64_t(o.surfaceHeight) * o.preferredScale120 + 60) / 120);
    } else if (o.modeWidth > 0 && o.modeHeight > 0) {
        w = o.turned ? o.modeHeight : o.modeWidth;
        h = o.turned ? o.modeWidth : o.modeHeight;
    }
    // A 1500 by 1000 surface with preferred scale 180 becomes 2250 by 1500, viewported; with 240
    // and scale 2 both ways give 3000 by 2000, so the plain buffer scale stays.
    if (w > 0 && h > 0 && (w != d.width || h != d.height))
        d = {w, h, true};
    return d;
}

uint32_t dpiOfDeviceSize(int32_t deviceSide, int32_t surfaceSide)
{
    if (surfaceSide <= 0)
        return classicDpi;
    return uint32_t((int64_t(deviceSide) * classicDpi + surfaceSide / 2) / surfaceSide);
}

int32_t deviceCoordinate(int32_t logical, int32_t deviceSide, int32_t surfaceSide)
{
    if (surfaceSide <= 0)
        return logical;
    const int64_t scaled = int64_t(logical) * deviceSide;
    // Division truncates toward zero, so a negative needs half subtracted: -3 at 3 over 2 gives
    // -10 / 2 = -5.
    return int32_t((scaled >= 0 ? scaled + surfaceSide / 2 : scaled - surfaceSide / 2) / surfaceSide);
}
