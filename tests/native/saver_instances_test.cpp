// Saver instances side by side in one process: each runs frame for frame as it would
// alone, whatever the other does, and releasing one leaves the other running.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "assets/sheet_layout.h"
#include "engine/saver_internals.h"
#include "engine/picture_sheet.h"
#include "tests/reference/scene.h"
#include "tools/png/indexed_png.h"
#include "tests/native/saver_fixture.h"

namespace {

struct Instance {
    int32_t width, height;
    uint32_t seed;
    int32_t pictures;
    uint32_t trail;
    int markWholeFrameAt;  // before this tick the screen is said to have lost the frame
};

// What one tick gave the screen.
struct Tick {
    uint64_t frame;  // a hash of the frame's visible pixels
    std::vector<ChangedRect> rects;
};

// FNV-1a over the rows of the frame eight bytes at a time, without the rows' padding.
uint64_t hashFrame(const FrameView& view)
{
    uint64_t hash = 14695981039346656037u;
    for (int32_t y = 0; y < view.height; ++y) {
        const uint8_t* row = view.pixels + size_t(y) * size_t(view.pitch);
        for (int32_t x = 0; x < view.width; x += 8) {
            uint64_t word = 0;
            std::memcpy(&word, row + x, size_t(std::min(8, view.width - x)));
            hash = (hash ^ word) * 1099511628211u;
        }
    }
    return hash;
}

void markIfDue(Saver& saver, const Instance& instance, int tick)
{
    if (tick == instance.markWholeFrameAt)
        markWholeFrameChanged(saver);
}

Tick step(Saver& saver)
{
    composeNextFrame(saver);
    const ChangedRect* rects = nullptr;
    const int32_t count = changedFrame(saver, ChangedShape::mergedBoxes, &rects);
    return Tick{hashFrame(saverFrame(saver)), std::vector<ChangedRect>(rects, rects + count)};
}

bool sameRects(const std::vector<ChangedRect>& a, const std::vector<ChangedRect>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].left != b[k].left || a[k].top != b[k].top || a[k].right != b[k].right || a[k].bottom != b[k].bottom)
            return false;
    return true;
}

// The frame's visible pixels and the actors, to compare exactly at the end.
struct Snapshot {
    std::vector<uint8_t> pixels;
    std::vector<Actor> actors;
};

Snapshot snapshot(const Saver& saver)
{
    const FrameView view = saverFrame(saver);
    Snapshot shot;
    for (int32_t y = 0; y < view.height; ++y) {
        const uint8_t* row = view.pixels + size_t(y) * size_t(view.pitch);
        shot.pixels.insert(shot.pixels.end(), row, row + view.width);
    }
    shot.actors.assign(saver.internals.actors, saver.internals.actors + saver.internals.settings.pictureCount);
    return shot;
}

bool sameSnapshot(const Snapshot& a, const Snapshot& b)
{
    return a.pixels == b.pixels && a.actors.size() == b.actors.size() &&
           std::memcmp(a.actors.data(), b.actors.data(), a.actors.size() * sizeof(Actor)) == 0;
}

// The fixture's saver is the first instance; the second is this one.
struct SaverInstances : SaverFixture {
    Saver& first = saver;
    Saver second = {};

    void TearDown() override
    {
        releaseSaver(second);
        SaverFixture::TearDown();
    }
    int make(Saver& saver, const Instance& i)
    {
        return makeScene(saver, sheet, i.width, i.height, i.pictures, i.trail, i.seed);
    }
    // The instance alone in the process for `ticks` ticks, and its state after them.
    std::vector<Tick> runAlone(const Instance& instance, int ticks, Snapshot& last)
    {
        Saver saver = {};
        std::vector<Tick> run;
        EXPECT_TRUE(make(saver, instance));
        if (!saver.internals.canvas.framePixels)
            return run;
        for (int tick = 1; tick <= ticks; ++tick) {
            markIfDue(saver, instance, tick);
            run.push_back(step(saver));
        }
        last = snapshot(saver);
        releaseSaver(saver);
        return run;
    }
};

}  // namespace

TEST_F(SaverInstances, TwoSideBySideRunAsEachDoesAloneAndOutliveEachOther)
{
    const Instance a = {1024, 768, 7, pictureCountHighest, 1, 120};
    const Instance b = {1920, 1080, 99, 5, 0, 201};
    const int together = 300, bAfterwards = 100;
    const std::vector<uint8_t> sheetBefore(sheet.pixels, sheet.pixels + sheetWidth * sheetHeight);

    Snapshot aAlone, bAlone;
    const std::vector<Tick> aRun = runAlone(a, together, aAlone);
    const std::vector<Tick> bRun = runAlone(b, together + bAfterwards, bAlone);
    ASSERT_EQ(aRun.size(), size_t(together));
    ASSERT_EQ(bRun.size(), size_t(together + bAfterwards));
    // Where one is told it lost its frame, the other's answer is not its whole canvas: a
    // mark reaching the wrong instance would show.
    const std::vector<ChangedRect> aWhole = {{0, 0, a.width, a.height}}, bWhole = {{0, 0, b.width, b.height}};
    ASSERT_TRUE(sameRects(aRun[a.markWholeFrameAt - 1].rects, aWhole));
    ASSERT_FALSE(sameRects(bRun[a.markWholeFrameAt - 1].rects, bWhole));
    ASSERT_TRUE(sameRects(bRun[b.markWholeFrameAt - 1].rects, bWhole));
    ASSERT_FALSE(sameRects(aRun[b.markWholeFrameAt - 1].rects, aWhole));

    ASSERT_TRUE(make(first, a));
    ASSERT_TRUE(make(second, b));
    for (int tick = 1; tick <= together; ++tick) {
        // Both are marked before either steps, and they take turns to go first.
        markIfDue(first, a, tick);
        markIfDue(second, b, tick);
        Tick aTick, bTick;
        if (tick % 2) {
            aTick = step(first);
            bTick = step(second);
        } else {
            bTick = step(second);
            aTick = step(first);
        }
        ASSERT_EQ(aTick.frame, aRun[tick - 1].frame) << "first instance, tick " << tick;
        ASSERT_TRUE(sameRects(aTick.rects, aRun[tick - 1].rects)) << "first instance, tick " << tick;
        ASSERT_EQ(bTick.frame, bRun[tick - 1].frame) << "second instance, tick " << tick;
        ASSERT_TRUE(sameRects(bTick.rects, bRun[tick - 1].rects)) << "second instance, tick " << tick;
    }
    EXPECT_TRUE(sameSnapshot(snapshot(first), aAlone)) << "first instance after tick " << together;

    releaseSaver(first);
    EXPECT_EQ(saverFrame(first).pixels, nullptr);
    releaseSaver(first);  // twice is harmless
    for (int tick = together + 1; tick <= together + bAfterwards; ++tick) {
        markIfDue(second, b, tick);
        const Tick bTick = step(second);
        ASSERT_EQ(bTick.frame, bRun[tick - 1].frame) << "second instance alone again, tick " << tick;
        ASSERT_TRUE(sameRects(bTick.rects, bRun[tick - 1].rects)) << "second instance alone again, tick " << tick;
    }
    EXPECT_TRUE(sameSnapshot(snapshot(second), bAlone)) << "second instance after tick " << together + bAfterwards;
    EXPECT_TRUE(std::equal(sheetBefore.begin(), sheetBefore.end(), sheet.pixels))
        << "an instance wrote the shared sheet";
}

// Every instance shows its frames through one palette: the committed sheet's colours,
// with the last entry black since the fill is black whatever the sheet stores there.
TEST(SaverPalette, IsTheSheetsColoursForEveryInstance)
{
    IndexedPng image;
    ASSERT_EQ(readIndexedPng(ZINTRA_SOURCE_DIR "/assets/sheet.png", image), "");
    ASSERT_EQ(image.palette.size(), 256u);
    const SaverPalette& palette = saverPalette();
    EXPECT_EQ(&saverPalette(), &palette) << "one table for the process";
    for (int k = 0; k < 255; ++k)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(palette[k][c], image.palette[size_t(k)][size_t(c)]) << "entry " << k << ", component " << c;
    EXPECT_EQ(palette[255][0] | palette[255][1] | palette[255][2], 0);
}
