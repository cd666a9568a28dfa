// The union of drawn shapes: every pixel a shape drew, each once, in bands from the top,
// and nothing beyond the box of what each shape drew in each group of rows; boxes whose
// edges lie on group rows are united exactly; too little room is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/picture_sheet.h"
#include "engine/shape_union.h"

namespace {

constexpr int32_t gridWidth = 400, gridHeight = 300;

// Cells of random shapes: each row a random run, or nothing, so holes and ragged edges
// are there as in the pictures.
std::vector<CellShape> randomShapes(std::mt19937& random, int32_t count)
{
    std::vector<uint8_t> pixels(size_t(sheetWidth) * sheetHeight, 0);
    for (int32_t cell = 0; cell < sheetCellCount; ++cell)
        for (int32_t y = 0; y < cellHeight; ++y) {
            if (random() % 5 == 0)
                continue;
            const int32_t left = int32_t(random() % cellWidth), right = left + 1 + int32_t(random() % (cellWidth - left));
            uint8_t* row = pixels.data() + (firstBandRow + cell / cellColumns * cellHeight + y) * sheetWidth +
                           cell % cellColumns * cellWidth;
            std::fill(row + left, row + right, uint8_t(1));
        }
    std::vector<CellShape> shapes(sheetCellCount);
    measureCellShapes(pixels.data(), shapes.data());
    shapes.resize(size_t(std::min(count, sheetCellCount)));
    return shapes;
}

std::vector<int> coverage(const std::vector<ChangedRect>& rects)
{
    std::vector<int> grid(gridWidth * gridHeight, 0);
    for (const ChangedRect& r : rects)
        for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, gridHeight); ++y)
            for (int32_t x = std::max(r.left, 0); x < std::min(r.right, gridWidth); ++x)
                ++grid[size_t(y) * gridWidth + x];
    return grid;
}

std::vector<ChangedRect> unionOf(const std::vector<DrawnShape>& shapes, int32_t capacity, int32_t& count)
{
    static ShapeUnionScratch scratch;
    std::vector<ChangedRect> out(size_t(std::max(capacity, 1)));
    count = unionOfShapes(shapes.data(), int32_t(shapes.size()), scratch, out.data(), capacity);
    out.resize(size_t(std::max(count, 0)));
    return out;
}

void expectBands(const std::vector<ChangedRect>& rects, const std::string& what)
{
    for (size_t i = 1; i < rects.size(); ++i) {
        const ChangedRect &a = rects[i - 1], &b = rects[i];
        if (a.top == b.top) {
            EXPECT_EQ(a.bottom, b.bottom) << what << ": rectangle " << i << " leaves its band";
            EXPECT_LT(a.right, b.left) << what << ": rectangle " << i << " is not apart";
        } else {
            EXPECT_GE(b.top, a.bottom) << what << ": rectangle " << i << " overlaps the band above";
        }
    }
}

TEST(ShapeUnion, CoversWhatTheShapesDrewAndNoMoreThanTheirGroupBoxes)
{
    std::mt19937 random(105);
    for (int trial = 0; trial < 60 && !testing::Test::HasFailure(); ++trial) {
        const std::vector<CellShape> cells = randomShapes(random, sheetCellCount);
        std::vector<DrawnShape> shapes;
        // Drawn, what each shape drew; allowed, each shape's box over each group of rows.
        std::vector<uint8_t> drawn(gridWidth * gridHeight, 0), allowed(gridWidth * gridHeight, 0);
        const int32_t count = 1 + int32_t(random() % maxUnionShapes);
        for (int32_t i = 0; i < count; ++i) {
            const CellShape& cell = cells[random() % cells.size()];
            // Rows above the grid too: a group holds rows on both sides of row 0.
            const int32_t x = int32_t(random() % (gridWidth - cellWidth)),
                          y = int32_t(random() % (gridHeight - cellHeight + 20)) - 20;
            if (cell.box.left >= cell.box.right)
                continue;
            shapes.push_back(drawnShapeOf(cell, x, y));
            for (int32_t row = 0; row < cellHeight; ++row) {
                const int32_t gy = y + row;
                if (gy < 0 || cell.rows[row].left >= cell.rows[row].right)
                    continue;
                for (int32_t c = cell.rows[row].left; c < cell.rows[row].right; ++c)
                    drawn[size_t(gy) * gridWidth + x + c] = 1;
                // The group of this row, from the cell's rows in it.
                const int32_t groupTop = gy - ((gy % shapeGroupRows) + shapeGroupRows) % shapeGroupRows;
                int32_t left = cellWidth, right = 0;
                for (int32_t r = std::max(0, groupTop - y); r < std::min(cellHeight, groupTop + shapeGroupRows - y); ++r)
                    if (cell.rows[r].left < cell.rows[r].right) {
                        left = std::min<int32_t>(left, cell.rows[r].left);
                        right = std::max<int32_t>(right, cell.rows[r].right);
                    }
                for (int32_t c = left; c < right; ++c)
                    allowed[size_t(gy) * gridWidth + x + c] = 1;
            }
        }
        int32_t n = 0;
        const std::vector<ChangedRect> rects = unionOf(shapes, maxRegionRects, n);
        const std::string what = "trial " + std::to_string(trial);
        ASSERT_GE(n, 0) << what;
        expectBands(rects, what);
        const std::vector<int> got = coverage(rects);
        for (size_t at = 0; at < got.size(); ++at) {
            ASSERT_LE(got[at], 1) << what << ": pixel (" << at % gridWidth << ", " << at / gridWidth << ") twice";
            ASSERT_TRUE(!drawn[at] || got[at]) << what << ": drawn pixel (" << at % gridWidth << ", "
                                               << at / gridWidth << ") left out";
        }
        // Beyond the group boxes only where two shapes' rows differ within one group:
        // a band spans the rows of all its shapes there, so only the rows may grow.
        for (size_t at = 0; at < got.size(); ++at) {
            if (!got[at] || allowed[at])
                continue;
            const int32_t x = int32_t(at % gridWidth), y = int32_t(at / gridWidth);
            const int32_t groupTop = y - y % shapeGroupRows;
            bool columnAllowed = false;
            for (int32_t gy = groupTop; gy < std::min(gridHeight, groupTop + shapeGroupRows); ++gy)
                columnAllowed = columnAllowed || allowed[size_t(gy) * gridWidth + x];
            ASSERT_TRUE(columnAllowed) << what << ": pixel (" << x << ", " << y << ") beyond every shape";
        }
    }
}

TEST(ShapeUnion, BoxesOnGroupRowsAreUnitedExactly)
{
    const int32_t g = shapeGroupRows;
    const std::vector<ChangedRect> boxes = {
        {0, 0, 160, 13 * g}, {300, 0, 360, 2 * g}, {150, 6 * g, 310, 19 * g}, {10, 30 * g, 20, 31 * g}};
    std::vector<DrawnShape> shapes;
    for (const ChangedRect& box : boxes)
        shapes.push_back(DrawnShape{box, nullptr, 0, 0});
    int32_t n = 0;
    const std::vector<ChangedRect> rects = unionOf(shapes, 64, n);
    ASSERT_GE(n, 0);
    expectBands(rects, "boxes");
    const std::vector<int> got = coverage(rects), wanted = coverage(boxes);
    for (size_t at = 0; at < got.size(); ++at)
        ASSERT_EQ(got[at], wanted[at] ? 1 : 0) << "pixel (" << at % gridWidth << ", " << at / gridWidth << ")";
    // The first two side by side, the first alone, the first and third as one, the third
    // alone, the last: bands that would repeat the one above extend it instead.
    EXPECT_EQ(n, 6);
}

TEST(ShapeUnion, TooLittleRoomIsReported)
{
    std::vector<DrawnShape> shapes;
    for (int32_t i = 0; i < 10; ++i)
        shapes.push_back(DrawnShape{{i * 30, i * 2 * shapeGroupRows, i * 30 + 10, (i * 2 + 1) * shapeGroupRows},
                                    nullptr, 0, 0});
    int32_t n = 0;
    (void)unionOf(shapes, 10, n);
    EXPECT_EQ(n, 10);
    (void)unionOf(shapes, 9, n);
    EXPECT_EQ(n, -1);
    (void)unionOf({}, 0, n);
    EXPECT_EQ(n, 0) << "nothing fits in no room";
}

}  // namespace
