// The changed rectangles: what they hold after a reset and between ticks, how they
// merge, that a cell counts as no more than what it drew, and that they cover every
// pixel that differs from one frame to the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "assets/sheet_layout.h"
#include "engine/saver_internals.h"
#include "engine/picture_sheet.h"
#include "settings/settings.h"
#include "tests/native/saver_fixture.h"

namespace {

// Drives the changed-rectangle bookkeeping in two ways: the ChangedRects tests note boxes by hand
// on a bare DrawnCells, while the ChangedRectsOfTheEngine tests let a real Saver blit or compose
// and then ask for its rectangles. In both, startTickCells opens a tick, cells are noted after it,
// and the answer covers the cells of this tick and of the one before. A reset makes the next
// answer the whole canvas, so many tests spend one empty tick before they measure anything.
std::vector<ChangedRect> currentRects(DrawnCells& area, int32_t width, int32_t height)
{
    const ChangedRect* rects = nullptr;
    const int32_t count = changedRects(area, width, height, &rects);
    return std::vector<ChangedRect>(rects, rects + count);
}

// Asks through changedFrame, which takes the canvas size from the saver. The vector is a copy, so
// a test may hold it while later ticks reuse the engine's storage.
std::vector<ChangedRect> currentRects(Saver& saver)
{
    const ChangedRect* rects = nullptr;
    const int32_t count = changedFrame(saver, ChangedShape::mergedBoxes, &rects);
    return std::vector<ChangedRect>(rects, rects + count);
}

// Same as above for the exact region, whose rectangles do not span the gaps between cells.
std::vector<ChangedRect> currentRegion(Saver& saver)
{
    const ChangedRect* rects = nullptr;
    const int32_t count = changedFrame(saver, ChangedShape::exactRegion, &rects);
    return std::vector<ChangedRect>(rects, rects + count);
}

bool same(const ChangedRect& a, const ChangedRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A whole 160 by 105 cell drawn at (x, y).
void noteWholeCell(DrawnCells& area, int32_t x, int32_t y)
{
    noteDrawnBox(area, ChangedRect{x, y, x + cellWidth, y + cellHeight});
}

// Rectangles are half open: left and top belong to them, right and bottom do not. A cell at x 0
// with width 160 holds x 0 to 159, and a neighbour at 160 touches it without overlapping.
bool inside(const ChangedRect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// A 1000 by 800 canvas.
struct ChangedRects : ::testing::Test {
    // Each test gets a fixture of its own, and SetUp resets this, so the first answer in each test
    // is the whole canvas.
    DrawnCells area = {};

    void SetUp() override { resetDrawnCells(area); }
    // The leading :: is needed because this member hides the free functions of the same name.
    std::vector<ChangedRect> currentRects() { return ::currentRects(area, 1000, 800); }
    // One tick that drew the given cells.
    std::vector<ChangedRect> tick(std::initializer_list<std::pair<int32_t, int32_t>> cells)
    {
        // Must come before the cells are noted: it turns the cells noted so far into last tick's
        // and opens an empty list for this one.
        startTickCells(area);
        for (const auto& cell : cells)
            noteWholeCell(area, cell.first, cell.second);
        return currentRects();
    }
};

// Adds nothing to SaverFixture; the separate name groups the tests that need its saver and sheet.
struct ChangedRectsOfTheEngine : SaverFixture {
};

TEST_F(ChangedRects, TheFirstTickAndAMarkedTickAreTheWholeCanvas)
{
    std::vector<ChangedRect> rects = tick({{10, 10}});
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_TRUE(same(rects[0], {0, 0, 1000, 800}));

    // Both ticks drew the same cell, so this tick's box and last tick's coincide and a single cell
    // remains.
    rects = tick({{10, 10}});
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_TRUE(same(rects[0], {10, 10, 10 + cellWidth, 10 + cellHeight}));

    // The mark is set between ticks and must survive the startTickCells inside tick, or the next
    // answer would shrink to the one cell.
    markWholeCanvasChanged(area);
    rects = tick({{10, 10}});
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_TRUE(same(rects[0], {0, 0, 1000, 800}));
}

TEST_F(ChangedRects, LastTicksCellsAreSentAgainSoTheyAreCleared)
{
    tick({});  // the whole canvas
    tick({{500, 600}});
    const std::vector<ChangedRect> rects = tick({});
    ASSERT_EQ(rects.size(), 1u) << "the picture drawn last tick is gone and must be cleared";
    EXPECT_TRUE(same(rects[0], {500, 600, 500 + cellWidth, 600 + cellHeight}));
    // The cell is now two ticks old. It was reported once for clearing and must not be reported
    // again.
    EXPECT_TRUE(tick({}).empty());
}

TEST_F(ChangedRects, CellsMergeWhenTheyOverlapOrNearlyTouch)
{
    struct Case {
        const char* what;
        int32_t secondX, secondY;
        size_t rects;
    };
    // The first cell spans x 0 to 160 and y 0 to 105, so the second cell's position minus that
    // size is the gap. A gap equal to changedRectMergeGap still merges and one pixel more does
    // not. The diagonal row leaves gaps of 240 and 295 pixels.
    const Case cases[] = {
        {"overlapping", 50, 40, 1},
        {"touching edge to edge", cellWidth, 0, 1},
        {"a gap of the merge distance", cellWidth + changedRectMergeGap, 0, 1},
        {"a gap one pixel wider", cellWidth + changedRectMergeGap + 1, 0, 2},
        {"below, apart", 0, cellHeight + changedRectMergeGap + 1, 2},
        {"diagonally apart", 400, 400, 2},
    };
    for (const Case& c : cases) {
        // Without the reset and the empty tick, the cells of the row before would count as last
        // tick's and change the number of rectangles.
        resetDrawnCells(area);
        tick({});
        const std::vector<ChangedRect> rects = tick({{0, 0}, {c.secondX, c.secondY}});
        EXPECT_EQ(rects.size(), c.rects) << c.what;
    }
}

TEST_F(ChangedRects, AChainOfMergesLeavesRectanglesThatAreApart)
{
    tick({});
    // The third cell bridges the first two, which were apart until it came.
    const std::vector<ChangedRect> rects = tick({{0, 0}, {300, 0}, {150, 0}, {800, 600}});
    // The first two cells span x 0 to 160 and 300 to 460, a gap of 140. The third spans 150 to 310
    // and overlaps both, so all three must end as one box from 0 to 460, with the far cell left
    // alone.
    ASSERT_EQ(rects.size(), 2u);
    // The order of the rectangles is not part of the promise, so either position is accepted.
    EXPECT_TRUE(same(rects[0], {800, 600, 800 + cellWidth, 600 + cellHeight}) ||
                same(rects[1], {800, 600, 800 + cellWidth, 600 + cellHeight}));
    EXPECT_TRUE(same(rects[0], {0, 0, 300 + cellWidth, cellHeight}) ||
                same(rects[1], {0, 0, 300 + cellWidth, cellHeight}));
}

TEST_F(ChangedRects, MoreCellsThanRoomFallBackToTheWholeCanvas)
{
    tick({});
    startTickCells(area);
    // The <= notes one cell more than there is room for. The cells overlap heavily, so it is the
    // number of notes that overflows, not the number of merged rectangles.
    for (int32_t i = 0; i <= maxDrawnCells; ++i)
        noteWholeCell(area, i, i);
    std::vector<ChangedRect> rects = currentRects();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_TRUE(same(rects[0], {0, 0, 1000, 800}));
    rects = tick({});  // last tick's cells are not all known either
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_TRUE(same(rects[0], {0, 0, 1000, 800}));
}

// A drawn cell counts only as the box around the pixels it wrote: blitted onto a frame
// of index 0 (which no cell writes), the box of what is no longer 0, for every cell.
TEST_F(ChangedRectsOfTheEngine, ACellCountsAsTheBoxAroundWhatItDrew)
{
    Settings settings;
    setDefaultSettings(settings);
    ASSERT_TRUE(makeSaver(saver, sheet, settings, 5, 800, 600));
    const Canvas& canvas = saver.internals.canvas;
    // The whole cell fits the 800 by 600 canvas from here, reaching x 461 and y 312, so clipping
    // at the canvas edge cannot alter the box.
    const int32_t px = 301, py = 207;
    for (int32_t band = 0; band < bandCount; ++band)
        for (int32_t column = 0; column < cellColumns; ++column) {
            // Each cell starts from a reset and uses up the whole-canvas answer, otherwise the
            // cell of the previous round would appear in the result as last tick's.
            resetDrawnCells(saver.internals.drawn);
            startTickCells(saver.internals.drawn);
            (void)currentRects(saver);  // the whole canvas
            std::memset(canvas.framePixels, 0, size_t(canvas.pitch) * canvas.height);
            // A second tick is needed because the first one after a reset answers with the whole
            // canvas whatever was drawn.
            startTickCells(saver.internals.drawn);
            blitCell(saver, firstBandRow + band * cellHeight, column, px, py);
            // Starts inside out, with left and top at the far edges and right and bottom at 0, so
            // the first written pixel sets all four sides. If nothing is written, left stays at or
            // beyond right, which the check after the scan uses to recognise an empty cell.
            ChangedRect written{canvas.width, canvas.height, 0, 0};
            for (int32_t y = 0; y < canvas.height; ++y)
                for (int32_t x = 0; x < canvas.width; ++x)
                    if (canvas.framePixels[size_t(y) * canvas.pitch + x] != 0) {
                        written.left = std::min(written.left, x);
                        written.top = std::min(written.top, y);
                        // The right and bottom edges are exclusive, hence the one added: a single
                        // pixel at x 301 gives left 301 and right 302.
                        written.right = std::max(written.right, x + 1);
                        written.bottom = std::max(written.bottom, y + 1);
                    }
            const std::vector<ChangedRect> rects = currentRects(saver);
            // A cell without pixels must add no rectangle at all, not an empty one.
            if (written.left >= written.right) {
                EXPECT_TRUE(rects.empty()) << "band " << band << " column " << column << " draws nothing";
                continue;
            }
            ASSERT_EQ(rects.size(), 1u) << "band " << band << " column " << column;
            EXPECT_TRUE(same(rects[0], written))
                << "band " << band << " column " << column << ": (" << rects[0].left << ", " << rects[0].top << ")-("
                << rects[0].right << ", " << rects[0].bottom << ") for drawn (" << written.left << ", " << written.top
                << ")-(" << written.right << ", " << written.bottom << ")";
        }
}

// The shipped art's afterimages are their pictures one ramp step darker a column, so
// every afterimage blit reads its picture's rows, which the picture's blit reads too.
TEST_F(ChangedRectsOfTheEngine, EveryAfterimageOfTheSheetIsMadeFromItsPicture)
{
    for (int32_t band = 0; band < bandCount; ++band)
        for (int32_t column = 0; column < cellColumns; ++column)
            EXPECT_EQ(sheet.shapes[band * cellColumns + column].fromColumn0, column > 0 ? 1 : 0)
                << "band " << band << " column " << column;
}

// Each shape keeps its answer in storage of its own: asking for one leaves the other's
// answer of the same frame as it was.
TEST_F(ChangedRectsOfTheEngine, EachShapeKeepsItsOwnAnswer)
{
    Settings settings;
    setDefaultSettings(settings);
    settings.pictureCount = 20;
    settings.trail = 1;
    ASSERT_TRUE(makeSaver(saver, sheet, settings, 11, 1024, 768));
    for (int tick = 1; tick <= 40; ++tick) {
        composeNextFrame(saver);
        // Odd ticks ask for the merged boxes first and even ticks for the region, so an overwrite
        // is caught in either direction.
        const ChangedShape first = tick % 2 ? ChangedShape::mergedBoxes : ChangedShape::exactRegion;
        const ChangedShape second = tick % 2 ? ChangedShape::exactRegion : ChangedShape::mergedBoxes;
        const ChangedRect* firstRects = nullptr;
        const int32_t firstCount = changedFrame(saver, first, &firstRects);
        // The values are copied before the second request, while firstRects keeps pointing at the
        // engine's own storage. Comparing the two afterwards shows whether the second request
        // wrote there.
        const std::vector<ChangedRect> kept(firstRects, firstRects + firstCount);
        const ChangedRect* secondRects = nullptr;
        (void)changedFrame(saver, second, &secondRects);
        for (int32_t i = 0; i < firstCount; ++i)
            ASSERT_TRUE(same(firstRects[i], kept[size_t(i)])) << "tick " << tick << ", rectangle " << i;
    }
}

// The real engine: every pixel that differs between two frames lies in a rectangle,
// and rectangles never overlap, across sizes, counts and the trail, for the merged
// rectangles and the exact region alike.
TEST_F(ChangedRectsOfTheEngine, CoverEveryChangedPixel)
{
    struct Case {
        int32_t width, height, count;
        uint32_t trail;
        bool region;
    };
    // The width 1023 is no multiple of 4, so its rows are padded and the pitch differs from the
    // width. 300 by 200 is below the logo size, so its canvas is larger than the client area; the
    // loops below therefore use the canvas's measures, not the case's.
    const Case cases[] = {{1024, 768, 20, 1, false}, {1023, 767, 7, 0, false}, {640, 480, 20, 1, false},
                          {300, 200, 3, 1, false},   {1024, 768, 20, 1, true},  {1023, 767, 7, 0, true},
                          {640, 480, 20, 1, true},   {300, 200, 3, 1, true}};
    for (const Case& c : cases) {
        Settings settings;
        setDefaultSettings(settings);
        settings.pictureCount = c.count;
        settings.trail = c.trail;
        for (uint32_t& kind : settings.kindEnabled)
            kind = 1;
        ASSERT_TRUE(makeSaver(saver, sheet, settings, 77, c.width, c.height));
        const Canvas& canvas = saver.internals.canvas;
        // The zeros are no real earlier frame. That does no harm, because the first answer after
        // creation is the whole canvas and covers whatever differs from them.
        std::vector<uint8_t> previous(size_t(canvas.pitch) * canvas.height, 0);
        std::vector<uint8_t> covered(previous.size());
        for (int tick = 1; tick <= 300; ++tick) {
            composeNextFrame(saver);
            const std::vector<ChangedRect> rects = c.region ? currentRegion(saver) : currentRects(saver);
            std::fill(covered.begin(), covered.end(), 0);
            for (size_t i = 0; i < rects.size(); ++i)
                for (int32_t y = rects[i].top; y < rects[i].bottom; ++y)
                    for (int32_t x = rects[i].left; x < rects[i].right; ++x)
                        ASSERT_EQ(covered[size_t(y) * canvas.pitch + x]++, 0)
                            << "rectangle " << i << " overlaps another at (" << x << ", " << y << "), tick " << tick;
            for (int32_t y = 0; y < canvas.height; ++y)
                for (int32_t x = 0; x < canvas.width; ++x) {
                    const size_t at = size_t(y) * canvas.pitch + x;
                    // Only one direction is required: a changed pixel must be covered, but a
                    // covered pixel may be unchanged, as when a picture is redrawn with the same
                    // colour.
                    ASSERT_TRUE(canvas.framePixels[at] == previous[at] || covered[at])
                        << "pixel (" << x << ", " << y << ") changed outside the rectangles at tick " << tick
                        << ", canvas " << canvas.width << "x" << canvas.height << (c.region ? ", region" : "");
                }
            // Has to follow the comparison, since it makes this frame the one that the next tick
            // is measured against.
            std::memcpy(previous.data(), canvas.framePixels, previous.size());
        }
        // The next case builds into the same saver, so its blocks are given back first.
        releaseSaver(saver);
    }
}

}  // namespace

namespace {

// Widens before multiplying, so the product is formed in 64 bits. The sum equals the number of
// covered pixels only when the rectangles do not overlap.
int64_t areaOf(const std::vector<ChangedRect>& rects)
{
    int64_t area = 0;
    for (const ChangedRect& r : rects)
        area += int64_t(r.right - r.left) * (r.bottom - r.top);
    return area;
}

// The region is the cells' boxes of both ticks and nothing beside them, where the
// merged rectangles span the gaps between. Boxes are whole to the row only where their
// edges lie on the union's group rows, so these do.
TEST_F(ChangedRects, TheRegionIsExactlyTheCellsOfBothTicks)
{
    const int32_t h = 13 * shapeGroupRows, top = 6 * shapeGroupRows;
    const auto box = [](int32_t x, int32_t y, int32_t height) { return ChangedRect{x, y, x + cellWidth, y + height}; };
    tick({});
    startTickCells(area);
    noteDrawnBox(area, box(0, 0, h));
    noteDrawnBox(area, box(300, 0, h));
    startTickCells(area);
    noteDrawnBox(area, box(150, top, h));  // bridges the two, and the gap between them with them
    const ChangedRect* rects = nullptr;
    const int32_t count = changedRegion(area, 1000, 800, &rects);
    const std::vector<ChangedRect> region(rects, rects + count);
    std::vector<int> covered(1000 * 800, 0);
    for (const ChangedRect& r : region)
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                ++covered[size_t(y) * 1000 + x];
    const ChangedRect cells[] = {box(0, 0, h), box(300, 0, h), box(150, top, h)};
    int64_t cellPixels = 0;
    for (int32_t y = 0; y < 800; ++y)
        for (int32_t x = 0; x < 1000; ++x) {
            bool inCell = false;
            for (const ChangedRect& cell : cells)
                inCell = inCell || inside(cell, x, y);
            cellPixels += inCell;
            ASSERT_EQ(covered[size_t(y) * 1000 + x], inCell ? 1 : 0) << "pixel (" << x << ", " << y << ")";
        }
    EXPECT_EQ(areaOf(region), cellPixels);
    // The same two ticks merged: one box around all three cells.
    resetDrawnCells(area);
    tick({});
    tick({{0, 0}, {300, 0}});
    const std::vector<ChangedRect> merged = tick({{150, 50}});
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_TRUE(same(merged[0], {0, 0, 300 + cellWidth, 50 + cellHeight}));
}

TEST_F(ChangedRects, TheRegionIsTheWholeCanvasWhenTheRectanglesAre)
{
    const ChangedRect* rects = nullptr;
    startTickCells(area);
    noteWholeCell(area, 10, 10);
    ASSERT_EQ(changedRegion(area, 1000, 800, &rects), 1) << "the first tick";
    EXPECT_TRUE(same(rects[0], {0, 0, 1000, 800}));
    markWholeCanvasChanged(area);
    // No cell is noted in this tick, so the whole canvas can only come from the mark.
    startTickCells(area);
    ASSERT_EQ(changedRegion(area, 1000, 800, &rects), 1) << "a marked tick";
    EXPECT_TRUE(same(rects[0], {0, 0, 1000, 800}));
    startTickCells(area);
    for (int32_t i = 0; i <= maxDrawnCells; ++i)
        noteWholeCell(area, i, i);
    ASSERT_EQ(changedRegion(area, 1000, 800, &rects), 1) << "more cells than room";
    EXPECT_TRUE(same(rects[0], {0, 0, 1000, 800}));
}

// What last tick drew is known from the second tick after a reset on and until a tick
// blits more cells than there is room for: on a frame of index 0 (which no cell
// writes), every pixel two real cells wrote lies in it, once, within the cells' columns
// and their groups of rows, and each rectangle's first and last column hold such a
// pixel, so it is no wider than what was drawn.
TEST_F(ChangedRectsOfTheEngine, LastTickRegionIsWhatLastTickDrew)
{
    Settings settings;
    setDefaultSettings(settings);
    ASSERT_TRUE(makeSaver(saver, sheet, settings, 5, 800, 600));
    DrawnCells& drawn = saver.internals.drawn;
    const Canvas& canvas = saver.internals.canvas;
    const ChangedRect* rects = nullptr;
    startTickCells(drawn);
    EXPECT_EQ(lastTickRegion(drawn, &rects), -1) << "the first tick knows no last tick";
    std::memset(canvas.framePixels, 0, size_t(canvas.pitch) * canvas.height);
    const ChangedRect cells[] = {{100, 203, 100 + cellWidth, 203 + cellHeight},
                                 {180, 250, 180 + cellWidth, 250 + cellHeight}};
    blitCell(saver, firstBandRow + 8 * cellHeight, 0, cells[0].left, cells[0].top);
    blitCell(saver, firstBandRow + 5 * cellHeight, 2, cells[1].left, cells[1].top);
    startTickCells(drawn);
    const int32_t count = lastTickRegion(drawn, &rects);
    ASSERT_GT(count, 0);
    std::vector<int> covered(size_t(canvas.pitch) * canvas.height, 0);
    const auto drewAt = [&](int32_t x, int32_t y) { return canvas.framePixels[size_t(y) * canvas.pitch + x] != 0; };
    const auto inGroups = [](const ChangedRect& cell, int32_t x, int32_t y) {
        return x >= cell.left && x < cell.right && y >= cell.top / shapeGroupRows * shapeGroupRows &&
               y < (cell.bottom + shapeGroupRows - 1) / shapeGroupRows * shapeGroupRows;
    };
    int64_t regionPixels = 0;
    for (int32_t i = 0; i < count; ++i) {
        const ChangedRect& r = rects[i];
        bool firstColumn = false, lastColumn = false;
        for (int32_t y = r.top; y < r.bottom; ++y) {
            firstColumn = firstColumn || drewAt(r.left, y);
            lastColumn = lastColumn || drewAt(r.right - 1, y);
            for (int32_t x = r.left; x < r.right; ++x) {
                ASSERT_TRUE(inGroups(cells[0], x, y) || inGroups(cells[1], x, y)) << "(" << x << ", " << y << ")";
                ASSERT_EQ(covered[size_t(y) * canvas.pitch + x]++, 0) << "(" << x << ", " << y << ") twice";
                ++regionPixels;
            }
        }
        EXPECT_TRUE(firstColumn && lastColumn) << "rectangle " << i << " is wider than what was drawn";
    }
    for (int32_t y = 0; y < canvas.height; ++y)
        for (int32_t x = 0; x < canvas.width; ++x)
            ASSERT_TRUE(!drewAt(x, y) || covered[size_t(y) * canvas.pitch + x]) << "(" << x << ", " << y << ") left out";
    EXPECT_LT(regionPixels, 2 * cellWidth * cellHeight - 80 * 55) << "the cells' empty corners are left out";
    for (int32_t i = 0; i <= maxDrawnCells; ++i)
        blitCell(saver, firstBandRow, 0, i, i);
    startTickCells(drawn);
    EXPECT_EQ(lastTickRegion(drawn, &rects), -1) << "more cells than room";
    startTickCells(drawn);
    EXPECT_EQ(lastTickRegion(drawn, &rects), 0) << "a tick that blitted nothing";
    resetDrawnCells(drawn);
    startTickCells(drawn);
    EXPECT_EQ(lastTickRegion(drawn, &rects), -1) << "after a reset";
}

}  // namespace
