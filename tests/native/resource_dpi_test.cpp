// The DPI the X resources ask for, and the scale it gives.
#include <gtest/gtest.h>

#include "engine/screen_layout.h"
#include "x11/resource_dpi.h"

TEST(ResourceDpi, TheXftDpiResourceGivesTheScale)
{
    const struct {
        const char* resources;
        uint32_t dpi;
        int32_t scale;
    } cases[] = {
        {nullptr, 0, 1},
        {"", 0, 1},
        {"Xft.dpi:\t96\n", 96, 1},
        {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144, 1},
        {"Xft.dpi:\t192\n", 192, 2},
        {"Xft.dpi: 191", 191, 1},
        {"Xft.dpi:\t288.0\n", 288, 3},
        {"Xft.dpi:\t384\n", 384, 4},
        {"*Xft.dpi:\t192\n", 0, 1},  // not the resource itself
        {"Xft.dpix:\t192\n", 0, 1},
        {"Xft.dpi:\tlarge\n", 0, 1},
        {"Xft.dpi:\t\n", 0, 1},
        {"Xft.dpi:\t192px\n", 0, 1},
        {"Xft.dpi:\t99999999999\n", 0, 1},
    };
    for (const auto& c : cases) {
        const uint32_t dpi = dpiFromResources(c.resources);
        EXPECT_EQ(dpi, c.dpi) << (c.resources ? c.resources : "(none)");
        EXPECT_EQ(dpi ? scaleForDpi(dpi) : 1, c.scale) << (c.resources ? c.resources : "(none)");
    }
}
