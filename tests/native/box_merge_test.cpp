// Many changed rectangles merged into the few boxes a compositor or a browser is handed.
#include <gtest/gtest.h>

#include "engine/changed_rect.h"

namespace {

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

}  // namespace

TEST(FewBoxes, BandsOfOnePictureBecomeOneBoxAndFarPicturesStayApart)
{
    // Two pictures' outlines as bands, far apart: one box each, exactly around them.
    const ChangedRect region[] = {{10, 0, 30, 2}, {100, 0, 130, 2}, {8, 2, 32, 4}, {98, 2, 132, 4},
                                  {10, 4, 30, 6}, {100, 4, 130, 6}};
    ChangedRect boxes[maxFewBoxes];
    const int32_t n = mergeIntoFewBoxes(region, 6, boxes);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(boxes[0].left, 8);
    EXPECT_EQ(boxes[0].right, 32);
    EXPECT_EQ(boxes[0].bottom, 6);
    EXPECT_EQ(boxes[1].left, 98);
    EXPECT_EQ(boxes[1].right, 132);
    for (const ChangedRect& r : region)
        EXPECT_TRUE(covers(boxes, n, r));
}

TEST(FewBoxes, NeverMoreThanTheLimitAndStillCoverEverything)
{
    // A grid of single pixels far apart: each would be its own box, until the limit.
    static ChangedRect region[400];
    int32_t count = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x)
            region[count++] = {x * 50, y * 50, x * 50 + 1, y * 50 + 1};
    ChangedRect boxes[maxFewBoxes];
    const int32_t n = mergeIntoFewBoxes(region, count, boxes);
    EXPECT_EQ(n, maxFewBoxes);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_TRUE(covers(boxes, n, region[i])) << i;
    // Empty rectangles are no damage.
    const ChangedRect empty[] = {{5, 5, 5, 9}, {1, 3, 4, 3}};
    EXPECT_EQ(mergeIntoFewBoxes(empty, 2, boxes), 0);
}

