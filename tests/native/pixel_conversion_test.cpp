// The frame through the palette into TrueColor image layouts, one to one and
// stretched, and the image rectangle that shows a frame rectangle.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "present/pixel_conversion.h"

namespace {

uint8_t entries[256][3];

void fillEntries()
{
    for (int i = 0; i < 256; ++i) {
        entries[i][0] = uint8_t(i);
        entries[i][1] = uint8_t(255 - i);
        entries[i][2] = uint8_t(i * 7);
    }
}

const PixelLayout rgb32 = {4, 0, 0xFF0000, 0x00FF00, 0x0000FF};

}  // namespace

TEST(PixelTable, ComponentsLandInTheirMasks)
{
    fillEntries();
    uint32_t table[256];
    ASSERT_TRUE(buildPixelTable(entries, rgb32, table));
    EXPECT_EQ(table[0], 0x0000FF00u);
    EXPECT_EQ(table[1], 0x01FE07u);
    EXPECT_EQ(table[255], 0xFF00F9u);
    // Blue high, red low, as some servers order them.
    ASSERT_TRUE(buildPixelTable(entries, {4, 0, 0x0000FF, 0x00FF00, 0xFF0000}, table));
    EXPECT_EQ(table[1], 0x07FE01u);
    // Ten bits a component: 255 fills the field, 128 rounds to 514.
    ASSERT_TRUE(buildPixelTable(entries, {4, 0, 0x3FF00000, 0x000FFC00, 0x000003FF}, table));
    EXPECT_EQ(table[255] >> 20, 0x3FFu);
    EXPECT_EQ(table[128] >> 20, 514u);
    EXPECT_EQ((table[0] >> 10) & 0x3FF, 0x3FFu);
    // A 32-bit visual's alpha is set in every pixel.
    ASSERT_TRUE(buildPixelTable(entries, {4, 0, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000}, table));
    EXPECT_EQ(table[0], 0xFF00FF00u);
    EXPECT_EQ(table[1], 0xFF01FE07u);
    // Five and six bits a component, each rounded to nearest: entry 128 is (128, 127,
    // 128), which is 16 of 31 (not 15), 31 of 63, 16 of 31; entry 4 is (4, 251, 28),
    // 0 of 31, 62 of 63, 3 of 31; entry 255 is (255, 0, 249), 31, 0, 30.
    ASSERT_TRUE(buildPixelTable(entries, {2, 0, 0xF800, 0x07E0, 0x001F}, table));
    EXPECT_EQ(table[128], 0x83F0u);
    EXPECT_EQ(table[4], 0x07C3u);
    EXPECT_EQ(table[255], 0xF81Eu);
    // 15 bits: entry 128 is 16, 15, 16 of 31 each; the top bit stays clear.
    ASSERT_TRUE(buildPixelTable(entries, {2, 0, 0x7C00, 0x03E0, 0x001F}, table));
    EXPECT_EQ(table[128], 0x41F0u);
    EXPECT_EQ(table[0], 0x03E0u);
}

TEST(PixelTable, IndexTableForAColormapOfThePalette)
{
    uint32_t table[256];
    buildIndexPixelTable(table);
    for (uint32_t i = 0; i < 256; ++i)
        EXPECT_EQ(table[i], i);
}

TEST(PixelTable, LayoutsItCannotWrite)
{
    fillEntries();
    uint32_t table[256] = {};
    const PixelLayout refused[] = {
        {1, 0, 0xE0, 0x1C, 0x03},                // 8 bits a pixel
        {2, 0, 0x1F0000, 0x07E0, 0x001F},        // red beyond two bytes
        {2, 0, 0xF800, 0x07E0, 0x001F, 0x10000},  // opaque bits beyond two bytes
        {4, 0, 0, 0x00FF00, 0x0000FF},           // no red
        {4, 0, 0xFF00FF, 0x00FF00, 0x0000FF},    // red in two runs
        {3, 0, 0xFF000000, 0x00FF00, 0x0000FF},  // red beyond three bytes
        {3, 0, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000},  // alpha beyond three bytes
    };
    for (const PixelLayout& layout : refused) {
        EXPECT_FALSE(buildPixelTable(entries, layout, table)) << layout.bytesPerPixel;
        EXPECT_EQ(table[1], 0u);
    }
}

TEST(ConvertRect, OneToOneInEachByteOrderAndWidth)
{
    fillEntries();
    // A 5 by 3 frame with a pitch of 8: index x + 10 y.
    uint8_t pixels[3 * 8];
    std::memset(pixels, 0xEE, sizeof pixels);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            pixels[y * 8 + x] = uint8_t(x + 10 * y);
    const FrameView frame = {pixels, 8, 5, 3};
    const struct {
        PixelLayout layout;
        uint8_t want[4];  // the bytes of index 12 (red 12, green 243, blue 84)
    } cases[] = {
        {{4, 0, 0xFF0000, 0xFF00, 0xFF}, {84, 243, 12, 0}},
        {{4, 1, 0xFF0000, 0xFF00, 0xFF}, {0, 12, 243, 84}},
        {{3, 0, 0xFF0000, 0xFF00, 0xFF}, {84, 243, 12, 0xAA}},
        {{3, 1, 0xFF0000, 0xFF00, 0xFF}, {12, 243, 84, 0xAA}},
        {{4, 1, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {0xFF, 12, 243, 84}},
        // 5-6-5: index 12 is 1, 60, 10 of 31, 63, 31, pixel 0x0F8A; two bytes, then untouched.
        {{2, 0, 0xF800, 0x07E0, 0x001F}, {0x8A, 0x0F, 0xAA, 0xAA}},
        {{2, 1, 0xF800, 0x07E0, 0x001F}, {0x0F, 0x8A, 0xAA, 0xAA}},
        // 5-5-5: 1, 30, 10 of 31, pixel 0x07CA.
        {{2, 0, 0x7C00, 0x03E0, 0x001F}, {0xCA, 0x07, 0xAA, 0xAA}},
        // A colormap's cells: the index itself.
        {{1, 0, 0, 0, 0}, {12, 0xAA, 0xAA, 0xAA}},
    };
    for (const auto& c : cases) {
        uint32_t table[256];
        if (c.layout.bytesPerPixel == 1)
            buildIndexPixelTable(table);
        else
            ASSERT_TRUE(buildPixelTable(entries, c.layout, table));
        const int32_t n = c.layout.bytesPerPixel, stride = 5 * n + 3;
        std::vector<uint8_t> data(size_t(stride) * 3 + 1, 0xAA);
        const ImageView image = {data.data(), stride, 5, 3};
        convertRect({1, 1, 3, 2}, frame, table, c.layout, image);
        // Pixel (2, 1) holds index 12; the rest of the rectangle is (1, 1), index 11.
        EXPECT_EQ(std::memcmp(&data[size_t(stride) + 2 * size_t(n)], c.want, 4), 0)
            << n << (c.layout.msbFirst ? " msb" : " lsb");
        // Nothing outside the rectangle is written.
        size_t written = 0;
        for (uint8_t b : data)
            written += b != 0xAA;
        EXPECT_EQ(written, size_t(2 * n));
        EXPECT_EQ(data[size_t(stride) + size_t(n) - 1], 0xAA);
        EXPECT_EQ(data[size_t(stride) + 3 * size_t(n)], 0xAA);
    }
}

TEST(ConvertRect, StretchedIsNearestNeighbourRoundedDown)
{
    fillEntries();
    uint32_t table[256];
    ASSERT_TRUE(buildPixelTable(entries, rgb32, table));
    // A 4 by 4 frame shown in a 3 by 2 image (smaller) and a 6 by 8 one (larger).
    uint8_t pixels[16];
    for (int i = 0; i < 16; ++i)
        pixels[i] = uint8_t(i);
    const FrameView frame = {pixels, 4, 4, 4};
    for (const auto& size : {std::pair<int, int>{3, 2}, std::pair<int, int>{6, 8}}) {
        const int w = size.first, h = size.second;
        std::vector<uint32_t> data(size_t(w * h), 0);
        const ImageView image = {reinterpret_cast<uint8_t*>(data.data()), w * 4, w, h};
        convertRect({0, 0, w, h}, frame, table, rgb32, image);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(data[size_t(y * w + x)], table[(y * 4 / h) * 4 + x * 4 / w]) << w << " " << x << "," << y;
    }
}

// Enlarged by whole numbers: each image pixel holds the bytes its canvas pixel has one
// to one, in every layout, for rectangles that start and end inside blocks.
TEST(ConvertRect, WholeNumberBlocksRepeatTheOneToOnePixels)
{
    fillEntries();
    uint8_t pixels[4 * 6];
    for (int i = 0; i < 24; ++i)
        pixels[i] = uint8_t(i * 11);
    const FrameView frame = {pixels, 6, 5, 4};  // pitch 6, 5 by 4
    const PixelLayout layouts[] = {
        {4, 0, 0xFF0000, 0xFF00, 0xFF}, {4, 1, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {3, 0, 0xFF0000, 0xFF00, 0xFF},
        {3, 1, 0xFF0000, 0xFF00, 0xFF}, {2, 0, 0xF800, 0x07E0, 0x001F},             {2, 1, 0x7C00, 0x03E0, 0x001F},
        {1, 0, 0, 0, 0},
    };
    for (const PixelLayout& layout : layouts) {
        uint32_t table[256];
        if (layout.bytesPerPixel == 1)
            buildIndexPixelTable(table);
        else
            ASSERT_EQ(buildPixelTable(entries, layout, table), 1);
        const int32_t n = layout.bytesPerPixel;
        std::vector<uint8_t> plain(size_t(5 * 4 * n));
        convertRect({0, 0, 5, 4}, frame, table, layout, {plain.data(), 5 * n, 5, 4});
        for (int32_t block = 2; block <= 4; ++block) {
            const int32_t w = 5 * block, h = 4 * block, stride = w * n + 5;
            const ChangedRect rects[] = {{0, 0, w, h}, {1, 1, w - 1, h - 3}, {block + 1, 3, 2 * block + 1, 4}};
            for (const ChangedRect& r : rects) {
                std::vector<uint8_t> data(size_t(stride) * size_t(h), 0xAA);
                convertRect(r, frame, table, layout, {data.data(), stride, w, h});
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x) {
                        const uint8_t* got = &data[size_t(y) * size_t(stride) + size_t(x) * size_t(n)];
                        const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                        const uint8_t* want = &plain[size_t((y / block) * 5 + x / block) * size_t(n)];
                        for (int32_t k = 0; k < n; ++k)
                            ASSERT_EQ(got[k], inside ? want[k] : 0xAA)
                                << n << (layout.msbFirst ? " msb" : " lsb") << " block " << block << " at " << x
                                << "," << y << " of " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
                    }
            }
        }
    }
}

TEST(ImageRect, CoversExactlyThePixelsThatShowTheFrameRect)
{
    // For every frame rectangle of a 7 by 5 frame and several image sizes, the image
    // rectangle is the set of image pixels whose rounded-down source lies inside it.
    const int sizes[][2] = {{7, 5}, {3, 2}, {10, 9}, {5, 5}};
    uint8_t pixels[35] = {};
    const FrameView frame = {pixels, 7, 7, 5};
    for (const auto& s : sizes) {
        const ImageView image = {nullptr, 0, s[0], s[1]};
        for (int l = 0; l <= 7; ++l)
            for (int r = l; r <= 7; ++r) {
                const ChangedRect got = imageRectForFrameRect({l, 0, r, 5}, frame, image);
                int first = -1, end = -1;
                for (int x = 0; x < s[0]; ++x) {
                    const int source = x * 7 / s[0];
                    if (source >= l && source < r) {
                        if (first < 0)
                            first = x;
                        end = x + 1;
                    }
                }
                if (first < 0) {
                    EXPECT_EQ(got.left, got.right) << s[0] << ": " << l << ".." << r;
                } else {
                    EXPECT_EQ(got.left, first) << s[0] << ": " << l << ".." << r;
                    EXPECT_EQ(got.right, end) << s[0] << ": " << l << ".." << r;
                }
                EXPECT_EQ(got.top, 0);
                EXPECT_EQ(got.bottom, s[1]);
            }
    }
}
