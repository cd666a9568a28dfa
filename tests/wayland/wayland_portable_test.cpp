// zintra-wayland's portable rules: what a buffer still lacks, a rectangle less a
// banded region, and an output's size in device pixels.
#include <gtest/gtest.h>

#include "engine/screen_layout.h"
#include "wayland/band_subtract.h"
#include "wayland/device_size.h"
#include "wayland/pending_rects.h"

namespace {

TEST(PendingRects, CollectsUntilFullThenWantsTheWholeFrame)
{
    static PendingRects p;
    clearPending(p);
    const ChangedRect r[3] = {{0, 0, 1, 1}, {2, 2, 4, 4}, {5, 1, 9, 3}};
    addPending(p, r, 3);
    ASSERT_EQ(p.count, 3);
    EXPECT_FALSE(p.whole);
    EXPECT_EQ(p.rects[2].right, 9);
    for (int i = 3; i + 3 <= maxPendingRects; i += 3)
        addPending(p, r, 3);
    EXPECT_FALSE(p.whole);
    addPending(p, r, 3);  // one more tick than there is room for
    EXPECT_TRUE(p.whole);
    EXPECT_EQ(p.count, 0);
    addPending(p, r, 1);  // the whole frame stays pending
    EXPECT_TRUE(p.whole);
    EXPECT_EQ(p.count, 0);
    clearPending(p);
    EXPECT_FALSE(p.whole);
    markWholePending(p);
    EXPECT_TRUE(p.whole);
}

bool inside(const ChangedRect* rects, int32_t n, int32_t x, int32_t y)
{
    for (int32_t k = 0; k < n; ++k)
        if (x >= rects[k].left && x < rects[k].right && y >= rects[k].top && y < rects[k].bottom)
            return true;
    return false;
}

TEST(BandSubtract, LeavesExactlyThePixelsNoBandCovers)
{
    // Bands from the top: two rectangles in the first band, a gap, one band, one more.
    const ChangedRect bands[] = {{2, 1, 5, 3}, {7, 1, 9, 3}, {0, 4, 4, 6}, {3, 6, 12, 7}};
    const ChangedRect cases[] = {{0, 0, 10, 8}, {3, 2, 8, 5}, {6, 1, 7, 3}, {0, 7, 3, 9}, {2, 1, 5, 3}, {8, 5, 11, 7}};
    for (const ChangedRect& r : cases) {
        ChangedRect parts[64];
        const int32_t n = subtractBands(r, bands, 4, parts, 64);
        ASSERT_GE(n, 0);
        for (int32_t y = r.top - 1; y <= r.bottom; ++y)
            for (int32_t x = r.left - 1; x <= r.right; ++x) {
                const bool wanted = x >= r.left && x < r.right && y >= r.top && y < r.bottom && !inside(bands, 4, x, y);
                EXPECT_EQ(inside(parts, n, x, y), wanted) << "rect " << r.left << "," << r.top << " at " << x << "," << y;
            }
        // The parts never overlap, so nothing is copied twice.
        int64_t area = 0;
        for (int32_t k = 0; k < n; ++k)
            area += int64_t(parts[k].right - parts[k].left) * (parts[k].bottom - parts[k].top);
        int64_t uncovered = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                uncovered += !inside(bands, 4, x, y);
        EXPECT_EQ(area, uncovered);
    }
}

TEST(BandSubtract, SaysWhenThePartsDoNotFit)
{
    const ChangedRect bands[] = {{1, 0, 2, 1}, {3, 0, 4, 1}, {5, 0, 6, 1}};
    ChangedRect parts[2];
    EXPECT_EQ(subtractBands({0, 0, 7, 1}, bands, 3, parts, 2), -1);
    EXPECT_EQ(subtractBands({0, 0, 7, 1}, bands, 0, parts, 2), 1);  // no bands: r itself
    EXPECT_EQ(subtractBands({1, 0, 2, 1}, bands, 3, parts, 2), 0);  // wholly covered
}

// Each source of the device size, the one that wins, and the DPI it gives the Windows
// rule's scale.
TEST(DeviceSize, FromTheFractionalScaleTheModeOrTheWholeScale)
{
    struct Case {
        const char* what;
        OutputDescription output;
        DeviceSize expected;
        int32_t ruleScale;
    };
    const Case cases[] = {
        {"scale 1", {1920, 1080, 1, 0, 1920, 1080, false, true}, {1920, 1080, false}, 1},
        {"scale 2, mode agrees", {960, 540, 2, 0, 1920, 1080, false, true}, {1920, 1080, false}, 2},
        {"sway 1.7 at 1.5: scale 2 reported, the mode is the device", {1280, 720, 2, 0, 1920, 1080, false, true},
         {1920, 1080, true}, 1},
        {"1.75 by the mode", {800, 600, 2, 0, 1400, 1050, false, true}, {1400, 1050, true}, 1},
        {"1.25 by the mode", {1536, 864, 2, 0, 1920, 1080, false, true}, {1920, 1080, true}, 1},
        {"a quarter turn swaps the mode", {720, 1280, 2, 0, 1920, 1080, true, true}, {1080, 1920, true}, 1},
        {"the preferred scale before the mode", {1280, 720, 2, 180, 1000, 1000, false, true}, {1920, 1080, true}, 1},
        {"the preferred scale rounds half up", {1001, 3, 2, 150, 0, 0, false, true}, {1251, 4, true}, 1},
        {"a whole preferred scale agrees", {960, 540, 2, 240, 0, 0, false, true}, {1920, 540 * 2, false}, 2},
        {"3.5 by the preferred scale", {800, 600, 4, 420, 0, 0, false, true}, {2800, 2100, true}, 3},
        {"no viewporter: the whole scale", {1280, 720, 2, 180, 1920, 1080, false, false}, {2560, 1440, false}, 2},
        {"no mode, no preferred scale", {1280, 720, 2, 0, 0, 0, false, true}, {2560, 1440, false}, 2},
    };
    for (const Case& c : cases) {
        const DeviceSize d = deviceSizeOf(c.output);
        EXPECT_EQ(d.width, c.expected.width) << c.what;
        EXPECT_EQ(d.height, c.expected.height) << c.what;
        EXPECT_EQ(d.viewported, c.expected.viewported) << c.what;
        EXPECT_EQ(scaleForDpi(dpiOfDeviceSize(d.width, c.output.surfaceWidth)), c.ruleScale) << c.what;
    }
    EXPECT_EQ(dpiOfDeviceSize(1920, 1280), 144u);
    EXPECT_EQ(dpiOfDeviceSize(1920, 960), 192u);
    // Positions: the layout's logical coordinates in the output's device pixels.
    EXPECT_EQ(deviceCoordinate(1280, 1400, 800), 2240);
    EXPECT_EQ(deviceCoordinate(-1280, 1920, 1280), -1920);
    EXPECT_EQ(deviceCoordinate(1, 3, 2), 2);  // 1.5, rounded away from 0
    EXPECT_EQ(deviceCoordinate(-1, 3, 2), -2);
}

}  // namespace
