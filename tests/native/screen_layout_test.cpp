// Where zintra's instances go on a window over several monitors, and the DPI the X
// resources ask for.
#include <gtest/gtest.h>

#include <vector>

#include "engine/monitor_scale.h"
#include "x11/screen_layout.h"

namespace {

std::vector<ScreenArea> place(const std::vector<ScreenArea>& monitors, ScreenArea window)
{
    ScreenArea areas[maxScreenAreas];
    const int count =
        placeScreenAreas(monitors.data(), int(monitors.size()), window.x, window.y, window.width, window.height, areas);
    return std::vector<ScreenArea>(areas, areas + count);
}

}  // namespace

static bool operator==(const ScreenArea& a, const ScreenArea& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST(ScreenLayout, EachMonitorInsideTheWindowGetsAnAreaInWindowCoordinates)
{
    const struct {
        const char* name;
        std::vector<ScreenArea> monitors;
        ScreenArea window;
        std::vector<ScreenArea> areas;
    } cases[] = {
        {"two side by side", {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}, {0, 0, 3840, 1080},
         {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}},
        // The root starts at the box's corner: the primary, listed first, lies inside it.
        {"left of and above the primary", {{1280, 768, 1920, 1080}, {0, 768, 1280, 1024}, {1280, 0, 1024, 768}},
         {0, 0, 3200, 1848}, {{1280, 768, 1920, 1080}, {0, 768, 1280, 1024}, {1280, 0, 1024, 768}}},
        {"a window away from the root's corner", {{100, 50, 800, 600}, {900, 50, 800, 600}}, {100, 50, 1600, 600},
         {{0, 0, 800, 600}, {800, 0, 800, 600}}},
        {"one monitor: the whole window", {{0, 0, 1024, 768}}, {0, 0, 1280, 1024}, {{0, 0, 1280, 1024}}},
        {"none listed: the whole window", {}, {0, 0, 640, 480}, {{0, 0, 640, 480}}},
        {"a monitor the window does not wholly cover is left out",
         {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}, {3840, 0, 1280, 1024}}, {0, 0, 3840, 1080},
         {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}},
        {"only one covered: the whole window", {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}, {0, 0, 2000, 1080},
         {{0, 0, 2000, 1080}}},
        {"an empty monitor is left out", {{0, 0, 0, 1080}, {0, 0, 800, 600}, {800, 0, 800, 600}}, {0, 0, 1600, 600},
         {{0, 0, 800, 600}, {800, 0, 800, 600}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(place(c.monitors, c.window), c.areas) << c.name;
}

TEST(ScreenLayout, NoMoreAreasThanRoom)
{
    std::vector<ScreenArea> monitors;
    for (int k = 0; k < 20; ++k)
        monitors.push_back({k * 100, 0, 100, 100});
    EXPECT_EQ(place(monitors, {0, 0, 2000, 100}).size(), size_t(maxScreenAreas));
}

TEST(ScreenLayout, TheXftDpiResourceGivesTheScale)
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
