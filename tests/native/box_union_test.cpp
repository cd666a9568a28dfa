// The union of boxes: exactly the pixels of the boxes, each once, in bands from the top
// that are as few as the boxes allow; too little room is reported, not cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/box_union.h"

namespace {

constexpr int32_t gridWidth = 96, gridHeight = 64;

struct Union {
    std::vector<ChangedRect> rects;
    int32_t count;
};

Union unionOf(const std::vector<ChangedRect>& boxes, int32_t capacity = 4096)
{
    static BoxUnionScratch scratch;
    Union u;
    u.rects.resize(size_t(std::max(capacity, 1)));
    u.count = unionOfBoxes(boxes.data(), int32_t(boxes.size()), scratch, u.rects.data(), capacity);
    u.rects.resize(size_t(std::max(u.count, 0)));
    return u;
}

// How many of the rectangles hold each pixel of the grid.
std::vector<int> coverage(const std::vector<ChangedRect>& rects)
{
    std::vector<int> grid(gridWidth * gridHeight, 0);
    for (const ChangedRect& r : rects)
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                ++grid[size_t(y) * gridWidth + x];
    return grid;
}

bool sameColumns(const std::vector<ChangedRect>& rects, size_t a, size_t b, size_t count)
{
    for (size_t k = 0; k < count; ++k)
        if (rects[a + k].left != rects[b + k].left || rects[a + k].right != rects[b + k].right)
            return false;
    return true;
}

// Every pixel of the boxes once and no other; bands from the top, left to right and
// apart within a band; no band that repeats the band just above it.
void expectExactBandedUnion(const std::vector<ChangedRect>& boxes, const std::vector<ChangedRect>& rects,
                            const std::string& what)
{
    const std::vector<int> wanted = coverage(boxes), got = coverage(rects);
    for (size_t at = 0; at < wanted.size(); ++at)
        ASSERT_EQ(got[at], wanted[at] ? 1 : 0) << what << ": pixel (" << at % gridWidth << ", " << at / gridWidth << ")";
    size_t aboveStart = 0, aboveCount = 0;
    for (size_t start = 0; start < rects.size();) {
        size_t end = start + 1;
        for (; end < rects.size() && rects[end].top == rects[start].top; ++end) {
            EXPECT_EQ(rects[end].bottom, rects[start].bottom) << what << ": rectangle " << end << " leaves its band";
            EXPECT_GT(rects[end].left, rects[end - 1].right) << what << ": rectangle " << end << " is not apart";
        }
        if (aboveCount > 0) {
            EXPECT_GE(rects[start].top, rects[aboveStart].bottom) << what << ": band at " << start << " overlaps";
            EXPECT_FALSE(rects[aboveStart].bottom == rects[start].top && aboveCount == end - start &&
                         sameColumns(rects, aboveStart, start, aboveCount))
                << what << ": the band at row " << rects[start].top << " repeats the one above";
        }
        aboveStart = start;
        aboveCount = end - start;
        start = end;
    }
}

TEST(BoxUnion, SmallCasesGiveTheFewestBands)
{
    struct Case {
        const char* what;
        std::vector<ChangedRect> boxes;
        std::vector<ChangedRect> expected;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"empty boxes only", {{5, 5, 5, 9}, {3, 4, 8, 4}, {9, 9, 2, 2}}, {}},
        {"one box", {{2, 3, 10, 7}}, {{2, 3, 10, 7}}},
        {"the same box twice", {{2, 3, 10, 7}, {2, 3, 10, 7}}, {{2, 3, 10, 7}}},
        {"a box inside another", {{0, 0, 20, 20}, {5, 5, 8, 8}}, {{0, 0, 20, 20}}},
        {"side by side, touching", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
        {"one above the other, touching", {{0, 0, 10, 10}, {0, 10, 10, 20}}, {{0, 0, 10, 20}}},
        {"side by side, apart", {{20, 0, 30, 10}, {0, 0, 10, 10}}, {{0, 0, 10, 10}, {20, 0, 30, 10}}},
        {"overlapping diagonally", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
        {"a cross", {{4, 0, 6, 10}, {0, 4, 10, 6}}, {{4, 0, 6, 4}, {0, 4, 10, 6}, {4, 6, 6, 10}}},
        {"apart from top to bottom", {{0, 20, 5, 25}, {0, 0, 5, 5}}, {{0, 0, 5, 5}, {0, 20, 5, 25}}},
    };
    for (const Case& c : cases) {
        const Union u = unionOf(c.boxes);
        ASSERT_EQ(u.count, int32_t(c.expected.size())) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const ChangedRect &r = u.rects[i], &e = c.expected[i];
            EXPECT_TRUE(r.left == e.left && r.top == e.top && r.right == e.right && r.bottom == e.bottom)
                << c.what << ": rectangle " << i << " is (" << r.left << ", " << r.top << ")-(" << r.right << ", "
                << r.bottom << ")";
        }
    }
}

// Many random boxes, as the cells of a busy tick give them: big, overlapping, touching.
TEST(BoxUnion, RandomBoxesAreCoveredExactlyInBands)
{
    std::mt19937 random(2026);
    for (int trial = 0; trial < 300 && !testing::Test::HasFailure(); ++trial) {
        const int32_t count = 1 + int32_t(random() % maxUnionBoxes);
        std::vector<ChangedRect> boxes;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t x = int32_t(random() % gridWidth), y = int32_t(random() % gridHeight);
            const int32_t w = int32_t(random() % 30), h = int32_t(random() % 20);
            boxes.push_back({x, y, std::min(x + w, gridWidth), std::min(y + h, gridHeight)});
        }
        const Union u = unionOf(boxes);
        ASSERT_GE(u.count, 0) << "trial " << trial;
        expectExactBandedUnion(boxes, u.rects, "trial " + std::to_string(trial));
    }
}

TEST(BoxUnion, TooLittleRoomIsReported)
{
    // A staircase: every box a band of its own.
    std::vector<ChangedRect> boxes;
    for (int32_t i = 0; i < 10; ++i)
        boxes.push_back({i * 8, i * 6, i * 8 + 4, i * 6 + 3});
    EXPECT_EQ(unionOf(boxes, 10).count, 10);
    EXPECT_EQ(unionOf(boxes, 9).count, -1);
    EXPECT_EQ(unionOf(boxes, 0).count, -1);
}

}  // namespace
