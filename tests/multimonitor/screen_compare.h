// Compares a screenshot of the whole X root with a picture of the Windows virtual
// screen, monitor by monitor, and counts what was drawn where no monitor is.
//
// The X root is the layout shifted so that nothing is negative: root pixel (0, 0)
// shows the Windows point at the virtual screen's top-left corner, as does the
// reference's pixel (0, 0). The root may be larger than the virtual screen; all of it
// outside the monitors counts as "where no monitor is".
#pragma once

#include <vector>

#include "tests/multimonitor/layout.h"

// 8-bit red, green, blue, rows top-down without padding.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
};

struct MonitorDifference {
    ScreenRect monitor;
    long differing = 0;
    int firstX = 0;  // Windows coordinates of the first differing pixel, row by row
    int firstY = 0;
};

struct ScreenComparison {
    std::vector<MonitorDifference> monitors;  // in the layout's order
    long outsidePixels = 0;                   // root pixels where no monitor is
    long litOutside = 0;                      // ... of them not black
    int firstLitX = 0;                        // root coordinates of the first lit one
    int firstLitY = 0;
};

// False, with the reason, when the images do not fit the layout (the reference must
// be exactly the virtual screen, the screenshot at least as large).
bool compareScreen(const RgbImage& screenshot, const RgbImage& reference, const std::vector<ScreenRect>& monitors,
    ScreenComparison& result, std::string& error);
