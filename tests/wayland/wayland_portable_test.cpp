// zintra-wayland's portable rules: what a buffer still lacks, and a rectangle less a
// banded region.
#include <gtest/gtest.h>

#include "wayland/band_subtract.h"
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

}  // namespace
