// zintra-wayland's portable rules: when pointer travel ends it, what a buffer still lacks
// the damage boxes a tick's exact region becomes, and a rectangle less a banded region.
#include <gtest/gtest.h>

#include "wayland/band_subtract.h"
#include "wayland/damage_boxes.h"
#include "wayland/pending_rects.h"
#include "wayland/pointer_travel.h"

namespace {

TEST(PointerTravel, EndsBeyondFourPixelsAcrossPlusDown)
{
    struct Case {
        double dx, dy;
        bool ends;
    };
    const Case cases[] = {{0, 0, false}, {3, 0, false}, {4, 0, false}, {0, -4, false}, {2, 2, false},
                          {4.5, 0, true}, {5, 0, true},  {3, 2, true},   {-3, -2, true}, {0, 100, true}};
    for (const Case& c : cases)
        EXPECT_EQ(pointerTravelEnds(100, 50, 100 + c.dx, 50 + c.dy), c.ends) << c.dx << "," << c.dy;
}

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

// Every pixel of the region lies in some box.
bool covers(const ChangedRect* boxes, int32_t n, const ChangedRect& r)
{
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) {
            bool inside = false;
            for (int32_t k = 0; k < n && !inside; ++k)
                inside = x >= boxes[k].left && x < boxes[k].right && y >= boxes[k].top && y < boxes[k].bottom;
            if (!inside)
                return false;
        }
    return true;
}

TEST(DamageBoxes, BandsOfOnePictureBecomeOneBoxAndFarPicturesStayApart)
{
    // Two pictures' outlines as bands, far apart: one box each, exactly around them.
    const ChangedRect region[] = {{10, 0, 30, 2}, {100, 0, 130, 2}, {8, 2, 32, 4}, {98, 2, 132, 4},
                                  {10, 4, 30, 6}, {100, 4, 130, 6}};
    ChangedRect boxes[maxDamageBoxes];
    const int32_t n = mergeIntoDamageBoxes(region, 6, boxes);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(boxes[0].left, 8);
    EXPECT_EQ(boxes[0].right, 32);
    EXPECT_EQ(boxes[0].bottom, 6);
    EXPECT_EQ(boxes[1].left, 98);
    EXPECT_EQ(boxes[1].right, 132);
    for (const ChangedRect& r : region)
        EXPECT_TRUE(covers(boxes, n, r));
}

TEST(DamageBoxes, NeverMoreThanTheLimitAndStillCoverEverything)
{
    // A grid of single pixels far apart: each would be its own box, until the limit.
    static ChangedRect region[400];
    int32_t count = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x)
            region[count++] = {x * 50, y * 50, x * 50 + 1, y * 50 + 1};
    ChangedRect boxes[maxDamageBoxes];
    const int32_t n = mergeIntoDamageBoxes(region, count, boxes);
    EXPECT_EQ(n, maxDamageBoxes);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_TRUE(covers(boxes, n, region[i])) << i;
    // Empty rectangles are no damage.
    const ChangedRect empty[] = {{5, 5, 5, 9}, {1, 3, 4, 3}};
    EXPECT_EQ(mergeIntoDamageBoxes(empty, 2, boxes), 0);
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
