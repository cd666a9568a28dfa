// Where a stretched 640 by 480 canvas shows in areas of several shapes.
#include <gtest/gtest.h>

#include "engine/screen_layout.h"

TEST(CanvasFit, NearFourToThreeStretchesOtherShapesKeepTheirs)
{
    const struct {
        ScreenRect area;
        ScreenRect shown;
    } cases[] = {
        {{0, 0, 320, 240}, {0, 0, 320, 240}},
        // The Windows preview's shape and others within a sixteenth fill the area.
        {{0, 0, 152, 112}, {0, 0, 152, 112}},
        // In shape 300 of 320 wide: 20 * 16 is not more than 320. 298 of 320 is.
        {{0, 0, 320, 225}, {0, 0, 320, 225}},
        {{0, 0, 320, 224}, {11, 0, 298, 224}},
        {{0, 0, 341, 240}, {0, 0, 341, 240}},
        {{0, 0, 342, 240}, {11, 0, 320, 240}},
        // xscreensaver-settings' preview: the canvas 520 wide in the middle.
        {{0, 0, 695, 390}, {87, 0, 520, 390}},
        {{0, 0, 1000, 300}, {300, 0, 400, 300}},
        {{0, 0, 300, 1000}, {0, 387, 300, 225}},
        // In an area of a bigger window, in the window's coordinates.
        {{100, 50, 695, 390}, {187, 50, 520, 390}},
        {{0, 0, 1, 479}, {0, 0, 1, 479}},  // 0 high would show nothing: a sliver stretches
    };
    for (const auto& c : cases) {
        const ScreenRect got = canvasShownArea(c.area, 640, 480);
        EXPECT_EQ(got.x, c.shown.x) << c.area.width << "x" << c.area.height;
        EXPECT_EQ(got.y, c.shown.y) << c.area.width << "x" << c.area.height;
        EXPECT_EQ(got.width, c.shown.width) << c.area.width << "x" << c.area.height;
        EXPECT_EQ(got.height, c.shown.height) << c.area.width << "x" << c.area.height;
    }
}
