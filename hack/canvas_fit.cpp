// Where a stretched canvas shows in its area: the whole area when the area's shape is
// close to the canvas's, else the largest rectangle of the canvas's shape, centred.
#include "hack/canvas_fit.h"

ScreenRect canvasShownArea(const ScreenRect& area, int32_t canvasWidth, int32_t canvasHeight)
{
    if (area.width <= 0 || area.height <= 0 || canvasWidth <= 0 || canvasHeight <= 0)
        return area;
    const int64_t w = area.width, h = area.height;
    ScreenRect shown = area;
    if (w * canvasHeight > h * canvasWidth) {
        const int64_t fitted = h * canvasWidth / canvasHeight;  // too wide: full height
        if (fitted == 0 || (w - fitted) * 16 <= w)
            return area;
        shown.width = int32_t(fitted);
        shown.x = area.x + int32_t((w - fitted) / 2);
    } else {
        const int64_t fitted = w * canvasHeight / canvasWidth;  // too tall: full width
        if (fitted == 0 || (h - fitted) * 16 <= h)
            return area;
        shown.height = int32_t(fitted);
        shown.y = area.y + int32_t((h - fitted) / 2);
    }
    return shown;
}
