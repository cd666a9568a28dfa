// zintra-wayland's portable rules: when pointer travel ends it, and what a buffer still
// lacks.
#include <gtest/gtest.h>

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

}  // namespace
