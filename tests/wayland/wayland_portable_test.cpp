// zintra-wayland's portable rules: when pointer travel ends it, what a buffer still lacks
// and the damage boxes a tick's exact region becomes.
#include <gtest/gtest.h>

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

}  // namespace
