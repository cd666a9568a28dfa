// The harness checker's own parts: layouts, the screenshot comparison, PNG reading.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/multimonitor/layout.h"
#include "tests/multimonitor/rgb_png.h"
#include "tests/multimonitor/screen_compare.h"

namespace {

// Each text goes through parseLayout, and the box that boundingBox finds must print as expected by
// formatGeometry. In the third case x runs from -1280 to 1920 and y from -768 to 1080, which gives
// 3200x1848 with its origin at -1280-768.
TEST(MonitorLayout, ParsesWindowsCoordinatesAndMeasuresTheVirtualScreen) {
    struct Case {
        const char* text;
        size_t monitors;
        const char* box;
    };
    const Case cases[] = {
        {"1920x1080+0+0", 1, "1920x1080+0+0"},
        {"1920x1080+0+0,1920x1080+1920+0", 2, "3840x1080+0+0"},
        {"1920x1080+0+0,1280x1024-1280+0,1024x768+0-768", 3, "3200x1848-1280-768"},
        {"1920x1080+0+0,2560x1440+1920-360,1366x768+200+1080", 3, "4480x2208+0-360"},
        // Monitors may touch.
        {"2x2+0+0,2x2+2+0,2x2-2-2", 3, "6x4-2-2"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so the count below can't include monitors from an earlier layout.
        std::vector<ScreenRect> monitors;
        std::string error;
        ASSERT_TRUE(parseLayout(c.text, monitors, error)) << c.text << ": " << error;
        EXPECT_EQ(monitors.size(), c.monitors) << c.text;
        EXPECT_EQ(formatGeometry(boundingBox(monitors)), c.box) << c.text;
    }
    std::vector<ScreenRect> monitors;
    std::string error;
    ASSERT_TRUE(parseLayout("1920x1080+0+0,1280x1024-1280+0", monitors, error));
    // The fields are x, y, width, height: a right edge would be 0 here, not 1280. The extra
    // parentheses keep the preprocessor from splitting the braced commas into macro arguments.
    EXPECT_TRUE((monitors[1] == ScreenRect{-1280, 0, 1280, 1024}));
}

TEST(MonitorLayout, RefusesWhatIsNoWindowsLayout) {
    // The earlier entries break the syntax or a number's range; the last three are well formed but
    // badly placed. At +1919 the second monitor shares column 1919 with the primary, while +1920
    // in the test above merely touches it.
    const char* cases[] = {
        "",
        "1920x1080",
        "1920x1080+0",
        "1920x1080+0+0,",
        ",1920x1080+0+0",
        "1920X1080+0+0",
        "1920x1080 +0+0",
        "1920x1080+0+0x",
        "0x1080+0+0",
        "1920x0+0+0",
        "-1920x1080+0+0",
        "99999x1080+0+0",
        "1920x1080+0+0,640x480+40000+0",
        "1920x1080+5+0",                   // the primary is at the origin
        "1920x1080+0+0,1920x1080+1919+0",  // overlapping
        "1920x1080+0+0,100x100+10+10",     // inside the primary
    };
    for (const char* text : cases) {
        std::vector<ScreenRect> monitors;
        std::string error;
        EXPECT_FALSE(parseLayout(text, monitors, error)) << "\"" << text << "\"";
        // A refusal must also say why, since callers print the error.
        EXPECT_FALSE(error.empty()) << text;
    }
}

// Gives all three channels the same value, so the result is a uniform grey, and 0 is black. Rows
// are packed without padding, which the index in setPixel relies on.
RgbImage filled(int width, int height, unsigned char value) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height * 3, value);
    return image;
}

void setPixel(RgbImage& image, int x, int y, unsigned char red, unsigned char green, unsigned char blue) {
    // Three bytes a pixel, row by row: in a picture 3 wide, (2, 1) starts at byte (1 * 3 + 2) * 3
    // = 15. The caller must keep x and y inside the picture.
    unsigned char* pixel = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 3];
    pixel[0] = red;
    pixel[1] = green;
    pixel[2] = blue;
}

// A 2x2 primary, a 1x1 monitor left of it one row down and one above it one column
// along: the virtual screen is 3x3 from (-1, -1), root pixel (x, y) is Windows point
// (x - 1, y - 1), and root pixels (0, 0), (1, 0) and (0, 1) belong to no monitor.
std::vector<ScreenRect> smallLayout() {
    std::vector<ScreenRect> monitors;
    std::string error;
    // The order primary, left, above is what the differing[] columns below are indexed by. EXPECT
    // rather than ASSERT, because a fatal assertion returns without a value and so can't be used
    // in a function that returns one.
    EXPECT_TRUE(parseLayout("2x2+0+0,1x1-1+1,1x1+1-1", monitors, error)) << error;
    return monitors;
}

// A reference with a colour of its own at every pixel, black where no monitor is.
RgbImage smallReference() {
    RgbImage reference = filled(3, 3, 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            const bool gap = x + y <= 1;  // (0, 0), (1, 0), (0, 1)
            if (!gap) {
                // Red carries the column and green the row, so root pixel (2, 1) is (12, 21, 30)
                // and a picture shifted by one pixel can't match.
                setPixel(reference, x, y, static_cast<unsigned char>(10 + x), static_cast<unsigned char>(20 + y), 30);
            }
        }
    }
    return reference;
}

// Each case copies the reference onto a black root and changes at most one pixel, so a single
// counter may rise: that of the monitor owning the pixel, or litOutside.
TEST(ScreenCompare, FindsEachDifferenceOnTheMonitorThatShowsIt) {
    struct Case {
        const char* what;
        int rootSize;  // square
        int x, y;      // screenshot pixel changed, root coordinates; -1 for none
        long differing[3];  // primary, left, above
        // outsidePixels counts root pixels on no monitor, lit or not. The monitors cover 4 + 1 + 1
        // = 6, which leaves 9 - 6 = 3 of a 3x3 root and 16 - 6 = 10 of a 4x4 one.
        long litOutside, outsidePixels;
        // Root (0, 2) on the left monitor is reported as Windows (-1, 1), but a lit gap pixel
        // keeps its root position. Zeros in the "equal" case are fillers that nothing checks.
        int firstX, firstY;  // Windows coordinates of the difference, or root ones of the lit pixel
    };
    const Case cases[] = {
        {"equal", 3, -1, -1, {0, 0, 0}, 0, 3, 0, 0},
        {"primary's top-left", 3, 1, 1, {1, 0, 0}, 0, 3, 0, 0},
        {"primary's bottom-right", 3, 2, 2, {1, 0, 0}, 0, 3, 1, 1},
        {"the monitor left of it", 3, 0, 2, {0, 1, 0}, 0, 3, -1, 1},
        {"the monitor above it", 3, 2, 0, {0, 0, 1}, 0, 3, 1, -1},
        {"the corner gap", 3, 0, 0, {0, 0, 0}, 1, 3, 0, 0},
        {"the gap above the primary", 3, 1, 0, {0, 0, 0}, 1, 3, 1, 0},
        {"the gap left of the primary", 3, 0, 1, {0, 0, 0}, 1, 3, 0, 1},
        {"a root larger than the virtual screen", 4, 3, 3, {0, 0, 0}, 1, 10, 3, 3},
    };
    for (const Case& c : cases) {
        const std::vector<ScreenRect> layout = smallLayout();
        const RgbImage reference = smallReference();
        // Black beyond the 3x3 copied below, so the larger root starts with nothing lit outside
        // the monitors.
        RgbImage screenshot = filled(c.rootSize, c.rootSize, 0);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                const unsigned char* pixel = &reference.pixels[(static_cast<size_t>(y) * 3 + x) * 3];
                setPixel(screenshot, x, y, pixel[0], pixel[1], pixel[2]);
            }
        }
        if (c.x >= 0) {
            // The faintest blue differs from each monitor pixel, whose blue is 30, and is still
            // not black, so in a gap it must count as lit.
            setPixel(screenshot, c.x, c.y, 0, 0, 1);
        }
        ScreenComparison result;
        std::string error;
        ASSERT_TRUE(compareScreen(screenshot, reference, layout, result, error)) << c.what << ": " << error;
        // Fatal, because the loop below indexes three entries.
        ASSERT_EQ(result.monitors.size(), 3u);
        for (size_t monitor = 0; monitor < 3; ++monitor) {
            EXPECT_EQ(result.monitors[monitor].differing, c.differing[monitor]) << c.what << ", monitor " << monitor;
            if (c.differing[monitor] > 0) {
                EXPECT_EQ(result.monitors[monitor].firstX, c.firstX) << c.what;
                EXPECT_EQ(result.monitors[monitor].firstY, c.firstY) << c.what;
            }
        }
        EXPECT_EQ(result.litOutside, c.litOutside) << c.what;
        EXPECT_EQ(result.outsidePixels, c.outsidePixels) << c.what;
        if (c.litOutside > 0) {
            EXPECT_EQ(result.firstLitX, c.firstX) << c.what;
            EXPECT_EQ(result.firstLitY, c.firstY) << c.what;
        }
    }
}

TEST(ScreenCompare, IgnoresTheReferenceWhereNoMonitorIs) {
    const std::vector<ScreenRect> layout = smallLayout();
    RgbImage reference = smallReference();
    // Copied before the reference's gaps turn white, so the screenshot's own gaps stay black.
    // Comparing the gaps with the reference would now find three differences.
    RgbImage screenshot = reference;
    setPixel(reference, 0, 0, 255, 255, 255);
    setPixel(reference, 1, 0, 255, 255, 255);
    setPixel(reference, 0, 1, 255, 255, 255);
    ScreenComparison result;
    std::string error;
    ASSERT_TRUE(compareScreen(screenshot, reference, layout, result, error)) << error;
    EXPECT_EQ(result.monitors[0].differing + result.monitors[1].differing + result.monitors[2].differing, 0);
    EXPECT_EQ(result.litOutside, 0);
}

// The virtual screen is 3x3. A reference must match that size, so both a wider and a shorter one
// are refused; a screenshot may be larger, as the 4x4 root above shows, but not smaller. The error
// has to name the picture at fault.
TEST(ScreenCompare, RefusesPicturesThatDoNotFitTheLayout) {
    const std::vector<ScreenRect> layout = smallLayout();
    ScreenComparison result;
    std::string error;
    EXPECT_FALSE(compareScreen(filled(3, 3, 0), filled(4, 3, 0), layout, result, error));
    EXPECT_NE(error.find("reference"), std::string::npos) << error;
    EXPECT_FALSE(compareScreen(filled(3, 3, 0), filled(3, 2, 0), layout, result, error));
    EXPECT_NE(error.find("reference"), std::string::npos) << error;
    EXPECT_FALSE(compareScreen(filled(3, 2, 0), filled(3, 3, 0), layout, result, error));
    EXPECT_NE(error.find("screenshot"), std::string::npos) << error;
}

// ImageMagick writes a screenshot with few colours as a palette or grey PNG; each
// must arrive as the same RGB pixels.
TEST(RgbPng, ReadsEveryColourTypeAsRgb) {
    // Four pixels of three bytes. They serve as the RGB image, as the expected result and, further
    // down, as the palette.
    const unsigned char rgb[] = {0, 0, 0, 200, 100, 50, 255, 255, 255, 7, 7, 7};
    struct Case {
        const char* what;
        png_uint_32 format;
        std::vector<unsigned char> pixels;  // two by two, in that format
        std::vector<unsigned char> expected;
    };
    // Two pointers in braces pick the vector's range constructor, copying all 12 bytes. Alpha must
    // be dropped, not blended: (200, 100, 50) with alpha 0 still arrives as 200, 100, 50, and grey
    // 90 with alpha 0 as 90, 90, 90.
    const Case cases[] = {
        {"RGB", PNG_FORMAT_RGB, {rgb, rgb + 12}, {rgb, rgb + 12}},
        {"RGBA", PNG_FORMAT_RGBA, {0, 0, 0, 255, 200, 100, 50, 0, 255, 255, 255, 128, 7, 7, 7, 255}, {rgb, rgb + 12}},
        {"grey", PNG_FORMAT_GRAY, {0, 90, 255, 7}, {0, 0, 0, 90, 90, 90, 255, 255, 255, 7, 7, 7}},
        {"grey and alpha", PNG_FORMAT_GA, {0, 255, 90, 0, 255, 9, 7, 255}, {0, 0, 0, 90, 90, 90, 255, 255, 255, 7, 7, 7}},
    };
    const std::string path = testing::TempDir() + "multimonitor-colour-type.png";
    for (const Case& c : cases) {
        png_image header = {};
        // libpng's simplified API refuses a png_image whose version isn't set; the other fields
        // may start at zero.
        header.version = PNG_IMAGE_VERSION;
        header.width = 2;
        header.height = 2;
        header.format = c.format;
        // The first 0 asks for no conversion to 8 bits, the second for tightly packed rows, and
        // the null is the colour map, which these formats don't have.
        ASSERT_TRUE(png_image_write_to_file(&header, path.c_str(), 0, c.pixels.data(), 0, nullptr)) << c.what;
        RgbImage image;
        std::string error;
        ASSERT_TRUE(readRgbPng(path, image, error)) << c.what << ": " << error;
        EXPECT_EQ(image.width, 2) << c.what;
        EXPECT_EQ(image.height, 2) << c.what;
        EXPECT_EQ(image.pixels, c.expected) << c.what;
    }
    // A palette file, as `import` writes for a screen of few colours.
    png_image header = {};
    header.version = PNG_IMAGE_VERSION;
    header.width = 2;
    header.height = 2;
    header.format = PNG_FORMAT_RGB_COLORMAP;
    header.colormap_entries = 4;
    // Indices run backwards, so the picture is the palette in reverse. A reader that returned the
    // palette's own order or the bare indices would fail.
    const unsigned char indices[] = {3, 2, 1, 0};
    ASSERT_TRUE(png_image_write_to_file(&header, path.c_str(), 0, indices, 0, rgb));
    RgbImage image;
    std::string error;
    ASSERT_TRUE(readRgbPng(path, image, error)) << error;
    const std::vector<unsigned char> reversed = {7, 7, 7, 255, 255, 255, 200, 100, 50, 0, 0, 0};
    EXPECT_EQ(image.pixels, reversed);
    std::remove(path.c_str());
    // With the file just removed, reading must report failure.
    EXPECT_FALSE(readRgbPng(path, image, error));
}

}  // namespace
