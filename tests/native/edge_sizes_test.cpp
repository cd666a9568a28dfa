// The engine at client areas from one pixel to the largest the buffers can be sized
// for: created, a thousand ticks with every invariant checked, released. Beyond that
// size creation fails before any block is taken.
#include <gtest/gtest.h>

#include <cstdint>

#include "assets/sheet_layout.h"
#include "engine/saver_internals.h"
#include "engine/picture_sheet.h"
#include "settings/settings.h"
#include "tests/reference/scene.h"
#include "tools/soak/saver_invariants.h"

namespace {

// Runs the engine over a range of client sizes and pins where creation stops being possible. The
// parameterised EdgeSizes tests build a scene for each size, check the canvas it got, run it with
// the invariants tested along the way and release it. The CanvasLimit tests work on the size
// arithmetic itself, then confirm that creation and the separate block allocations refuse sizes
// beyond the limit.
struct ClientSize {
    int32_t width;
    int32_t height;
};

struct EdgeSizes : ::testing::TestWithParam<ClientSize> {
    // Static, so the sheet is unpacked once and shared by all sizes, while each test has its own
    // saver.
    static PictureSheet sheet;
    Saver saver = {};

    static void SetUpTestSuite() { ASSERT_TRUE(unpackSheet(sheet)); }
    static void TearDownTestSuite() { releaseSheet(sheet); }
    // Also runs when an ASSERT ends the test early. After a full run the test has already released
    // the saver, so releaseSaver must accept being called twice.
    void TearDown() override { releaseSaver(saver); }
};

PictureSheet EdgeSizes::sheet = {};

}  // namespace

TEST_P(EdgeSizes, CreatesRunsAThousandTicksAndFrees)
{
    const ClientSize client = GetParam();
    ASSERT_EQ(makeScene(saver, sheet, client.width, client.height, pictureCountHighest, 1, 2024), 1);
    const Canvas& canvas = saver.internals.canvas;
    // One short side is enough to stretch, and then both sides take the logo's size: 639 by 479
    // gets a 640 by 480 canvas, while 641 by 481 keeps its own.
    const bool stretched = client.width < logoWidth || client.height < logoHeight;
    EXPECT_EQ(canvas.stretched, stretched ? 1 : 0);
    EXPECT_EQ(canvas.width, stretched ? logoWidth : client.width);
    EXPECT_EQ(canvas.height, stretched ? logoHeight : client.height);
    EXPECT_EQ(canvas.pitch % 4, 0);
    EXPECT_GE(canvas.pitch, canvas.width);
    ASSERT_EQ(brokenActorInvariant(saver), "");
    for (int tick = 1; tick <= 1000; ++tick) {
        composeNextFrame(saver);
        ASSERT_EQ(brokenActorInvariant(saver), "") << "after tick " << tick;
        if (tick % 100 == 0) {
            ASSERT_EQ(brokenFrameInvariant(saver), "") << "after tick " << tick;
        }
    }
    releaseSaver(saver);
    EXPECT_EQ(saver.internals.canvas.framePixels, nullptr);
    EXPECT_EQ(saver.internals.actors, nullptr);
}

INSTANTIATE_TEST_SUITE_P(ClientAreas, EdgeSizes,
                         ::testing::Values(ClientSize{1, 1}, ClientSize{159, 104}, ClientSize{160, 105},
                                           ClientSize{161, 106}, ClientSize{639, 479}, ClientSize{641, 481},
                                           ClientSize{1366, 768}, ClientSize{7680, 4320},
                                           ClientSize{16384, 16384}),
                         [](const auto& info) {
                             // Names each test after its size, such as 1366x768, so a failure
                             // shows the client area directly.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(CanvasLimit, TheLargestCanvasFitsAndOneRowOrColumnMoreDoesNot)
{
    // The limit applies to the padded pitch times the height. 65536 * 32767 is 2147418112 and fits
    // a signed 32-bit number, while one more row gives exactly 2^31 and does not. A negative width
    // counts as short, so the last row gets the small stretched canvas despite its height.
    const struct {
        int32_t width, height;
        int fits;
    } cases[] = {
        {65536, 32767, 1},  // exactly largestCanvasBytes
        {65536, 32768, 0},
        {65533, 32767, 1},  // rows padded to 65536
        {65537, 32767, 0},  // rows padded to 65540
        {46341, 46341, 0},
        {INT32_MAX, INT32_MAX, 0},
        {INT32_MAX, 480, 0},  // the padded width no longer fits 32 bits
        {INT32_MAX, 479, 1},  // short, so the stretched 640 by 480
        {-5, 100000, 1},
    };
    for (const auto& c : cases) {
        Canvas canvas = {};
        sizeCanvasForClient(canvas, c.width, c.height);
        EXPECT_EQ(canvasFitsBlocks(canvas), c.fits) << c.width << "x" << c.height;
        if (c.fits) {
            // The largest frame block request, rounding included, does not wrap.
            const uint32_t pixels = uint32_t(canvas.pitch) * uint32_t(canvas.height);
            // Unsigned addition wraps to a small number, so a block size above the pixel count
            // shows that the rounding did not overflow.
            EXPECT_GT(scratchBlockSize(pixels), pixels);
            // The left side is one past the offset of the last visible pixel, so each pixel can be
            // reached with a signed 32-bit offset.
            EXPECT_LE(uint64_t(canvas.height - 1) * uint64_t(canvas.pitch) + uint64_t(canvas.width), uint64_t(INT32_MAX));
        }
    }
}

TEST(CanvasLimit, CreationBeyondTheLargestCanvasFailsAndKeepsNothing)
{
    // A real sheet, so that only the size can fail the creation.
    PictureSheet sheet = {};
    ASSERT_TRUE(unpackSheet(sheet));
    const ClientSize beyond[] = {{65536, 32768}, {65537, 32767}, {100000, 100000}, {INT32_MAX, INT32_MAX}};
    for (const ClientSize& client : beyond) {
        Saver saver = {};
        EXPECT_EQ(makeScene(saver, sheet, client.width, client.height, pictureCountHighest, 1, 7), 0)
            << client.width << "x" << client.height;
        EXPECT_EQ(saver.internals.canvas.framePixels, nullptr);
        EXPECT_EQ(saver.internals.canvas.background, nullptr);
        EXPECT_EQ(saver.internals.heap.state, nullptr);
        // A fresh canvas and heap go straight to the two allocating functions, so each must refuse
        // by itself and not rely on a check made earlier in creation.
        Canvas canvas = {};
        ScratchHeap heap = {};
        sizeCanvasForClient(canvas, client.width, client.height);
        EXPECT_FALSE(allocFrame(canvas, heap)) << "the frame block itself refuses the size";
        EXPECT_FALSE(paintBackground(canvas, heap, sheet.pixels, 1)) << "and so does the background";
        EXPECT_EQ(heap.state, nullptr) << "before any block was asked for";
        // The heap never got any state here, so this also runs the destroy call on an empty heap.
        destroyScratchHeap(heap);
    }
    releaseSheet(sheet);
}
