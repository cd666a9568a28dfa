// Checks the committed art against the rules the engine and the packer rely
// on: sheet layout and palette, logo, afterimage columns, the dialog bitmap,
// the installer's picture and the icon. Reads the files as they are in the tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "assets/sheet_layout.h"
#include "tools/png/indexed_png.h"

namespace {

const std::string kRoot = ZINTRA_SOURCE_DIR;

constexpr uint8_t kKey = 0, kBlack = 255;

struct Rgb {
    int r, g, b;
};

// The committed sheet as the packer reads it, with the palette as Rgb for the checks.
struct SheetImage {
    std::string problem;
    uint32_t width = 0, height = 0;
    std::vector<Rgb> palette;
    std::vector<uint8_t> px;
    uint8_t at(int x, int y) const { return px[size_t(y) * width + x]; }
};

SheetImage readSheet(const std::string& path) {
    SheetImage out;
    IndexedPng image;
    out.problem = readIndexedPng(path.c_str(), image);
    out.width = image.width;
    out.height = image.height;
    for (const auto& c : image.palette) out.palette.push_back({c[0], c[1], c[2]});
    out.px = std::move(image.pixels);
    return out;
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t le16(const std::vector<uint8_t>& v, size_t at) { return v[at] | (v[at + 1] << 8); }
uint32_t le32(const std::vector<uint8_t>& v, size_t at) { return le16(v, at) | (le16(v, at + 2) << 16); }
int32_t les32(const std::vector<uint8_t>& v, size_t at) { return int32_t(le32(v, at)); }

double luma(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

class Sheet : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sheet_ = new SheetImage(readSheet(kRoot + "/assets/sheet.png")); }
    static void TearDownTestSuite() { delete sheet_; }
    // The reader accepts only 8-bit indexed images without interlacing.
    void SetUp() override { ASSERT_EQ(sheet_->problem, ""); }
    static const SheetImage& s() { return *sheet_; }
    static uint8_t cell(int band, int col, int x, int y) {
        return sheet_->at(cellWidth * col + x, firstBandRow + cellHeight * band + y);
    }
    static SheetImage* sheet_;
};
SheetImage* Sheet::sheet_ = nullptr;

TEST_F(Sheet, IsA640By2055EightBitIndexedImageWith256PaletteEntries) {
    EXPECT_EQ(s().width, 640u);
    EXPECT_EQ(s().height, 2055u);
    EXPECT_EQ(s().palette.size(), 256u);
}

TEST_F(Sheet, PaletteReservesMagentaForTheKeyAndBlackForEntry255) {
    ASSERT_EQ(s().palette.size(), 256u);
    const Rgb k = s().palette[kKey], b = s().palette[kBlack];
    EXPECT_TRUE(k.r == 255 && k.g == 0 && k.b == 255) << k.r << "," << k.g << "," << k.b;
    EXPECT_TRUE(b.r == 0 && b.g == 0 && b.b == 0) << b.r << "," << b.g << "," << b.b;
    for (int i = 1; i < 255; ++i) {
        const Rgb c = s().palette[i];
        EXPECT_FALSE(c.r == 255 && c.g == 0 && c.b == 255) << "entry " << i << " is magenta";
        EXPECT_FALSE(c.r == 0 && c.g == 0 && c.b == 0) << "entry " << i << " is pure black";
    }
}

TEST_F(Sheet, LogoIsOpaqueWithABlackTopRow) {
    EXPECT_EQ(s().at(0, 0), kBlack);
    int keyPixels = 0, topNotBlack = 0, notBlack = 0;
    for (int y = 0; y < logoHeight; ++y)
        for (int x = 0; x < logoWidth; ++x) {
            keyPixels += s().at(x, y) == kKey;
            notBlack += s().at(x, y) != kBlack;
            if (y == 0) topNotBlack += s().at(x, y) != kBlack;
        }
    EXPECT_EQ(keyPixels, 0);
    EXPECT_EQ(topNotBlack, 0);
    // A black rectangle would pass the rules above; the logo must show something.
    EXPECT_GT(notBlack, logoWidth * logoHeight / 10);
}

// Columns 1..3 repeat column 0 pixel for pixel, at about 70%, 45% and 25%
// of its brightness, with the same hue (every channel scaled alike).
TEST_F(Sheet, AfterimagesKeepTheOutlineAndDarkenStepByStep) {
    constexpr double kFade[4] = {1.0, 0.70, 0.45, 0.25};
    for (int b = 0; b < bandCount; ++b) {
        SCOPED_TRACE("band " + std::to_string(b));
        std::array<double, 4> sum{};
        int shapeMismatch = 0, brighter = 0, hueOff = 0;
        for (int y = 0; y < cellHeight; ++y)
            for (int x = 0; x < cellWidth; ++x) {
                const uint8_t base = cell(b, 0, x, y);
                const Rgb c0 = s().palette[base];
                double prev = luma(c0);
                sum[0] += base ? prev : 0;
                for (int c = 1; c < 4; ++c) {
                    const uint8_t ix = cell(b, c, x, y);
                    if ((ix == kKey) != (base == kKey)) ++shapeMismatch;
                    if (ix == kKey || base == kKey) continue;
                    const Rgb cc = s().palette[ix];
                    const double l = luma(cc);
                    if (l > prev) ++brighter;
                    prev = l;
                    sum[size_t(c)] += l;
                    const int want[3] = {c0.r, c0.g, c0.b}, got[3] = {cc.r, cc.g, cc.b};
                    for (int k = 0; k < 3; ++k)
                        if (std::fabs(got[k] - want[k] * kFade[c]) > 0.05 * want[k] + 1) ++hueOff;
                }
            }
        EXPECT_EQ(shapeMismatch, 0);
        EXPECT_EQ(brighter, 0);
        EXPECT_EQ(hueOff, 0);
        ASSERT_GT(sum[0], 0.0) << "empty picture";
        EXPECT_GT(sum[0], sum[1]);
        EXPECT_GT(sum[1], sum[2]);
        EXPECT_GT(sum[2], sum[3]);
        EXPECT_NEAR(sum[3] / sum[0], 0.25, 0.06);
    }
}

// Pictures are centred with a margin, and big enough to read in flight.
TEST_F(Sheet, PicturesKeepAMarginAndFillTheirCell) {
    for (int b = 0; b < bandCount; ++b) {
        SCOPED_TRACE("band " + std::to_string(b));
        int x0 = cellWidth, x1 = -1, y0 = cellHeight, y1 = -1;
        for (int y = 0; y < cellHeight; ++y)
            for (int x = 0; x < cellWidth; ++x)
                if (cell(b, 0, x, y) != kKey) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        ASSERT_GE(x1, 0) << "empty cell";
        EXPECT_GE(x0, 2);
        EXPECT_GE(y0, 2);
        EXPECT_LE(x1, cellWidth - 3);
        EXPECT_LE(y1, cellHeight - 3);
        const double fillW = (x1 - x0 + 1) / double(cellWidth), fillH = (y1 - y0 + 1) / double(cellHeight);
        EXPECT_TRUE(fillW >= 0.75 || fillH >= 0.75) << fillW << " x " << fillH;
        // Centred: the two side margins differ by a few pixels at most.
        EXPECT_LE(std::abs(x0 - (cellWidth - 1 - x1)), 8);
        EXPECT_LE(std::abs(y0 - (cellHeight - 1 - y1)), 8);
    }
}

// The silhouette ends in the black outline: pixels next to the transparent
// surround are dark, so no bright or magenta fringe shows against the scene.
TEST_F(Sheet, SilhouettesEndInADarkOutline) {
    for (int b = 0; b < bandCount; ++b) {
        SCOPED_TRACE("band " + std::to_string(b));
        int edge = 0, bright = 0;
        for (int y = 0; y < cellHeight; ++y)
            for (int x = 0; x < cellWidth; ++x) {
                if (cell(b, 0, x, y) == kKey) continue;
                const bool onEdge = cell(b, 0, x - 1 < 0 ? 0 : x - 1, y) == kKey ||
                                    cell(b, 0, x + 1 >= cellWidth ? x : x + 1, y) == kKey ||
                                    cell(b, 0, x, y - 1 < 0 ? 0 : y - 1) == kKey ||
                                    cell(b, 0, x, y + 1 >= cellHeight ? y : y + 1) == kKey;
                if (!onEdge) continue;
                ++edge;
                if (luma(s().palette[cell(b, 0, x, y)]) > 48) ++bright;
            }
        ASSERT_GT(edge, 0);
        EXPECT_LE(bright, edge / 50) << bright << " of " << edge << " edge pixels are bright";
    }
}

// No specks: every lone group of picture pixels and every hole in a picture
// is big enough to be meant (a pinhole or a stray dot flickers at speed).
TEST_F(Sheet, PicturesHaveNoStrayPixelsOrPinholes) {
    constexpr int kMinPart = 8;
    for (int b = 0; b < bandCount; ++b) {
        SCOPED_TRACE("band " + std::to_string(b));
        std::vector<int> seen(size_t(cellWidth) * cellHeight, 0);
        int tinyParts = 0, tinyHoles = 0;
        for (int sy = 0; sy < cellHeight; ++sy)
            for (int sx = 0; sx < cellWidth; ++sx) {
                if (seen[size_t(sy) * cellWidth + sx]) continue;
                const bool opaque = cell(b, 0, sx, sy) != kKey;
                std::vector<std::pair<int, int>> stack{{sx, sy}};
                seen[size_t(sy) * cellWidth + sx] = 1;
                int size = 0;
                bool touchesBorder = false;
                while (!stack.empty()) {
                    auto [x, y] = stack.back();
                    stack.pop_back();
                    ++size;
                    touchesBorder |= x == 0 || y == 0 || x == cellWidth - 1 || y == cellHeight - 1;
                    const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
                    for (int k = 0; k < 4; ++k) {
                        if (nx[k] < 0 || ny[k] < 0 || nx[k] >= cellWidth || ny[k] >= cellHeight) continue;
                        int& v = seen[size_t(ny[k]) * cellWidth + nx[k]];
                        if (v || (cell(b, 0, nx[k], ny[k]) != kKey) != opaque) continue;
                        v = 1;
                        stack.push_back({nx[k], ny[k]});
                    }
                }
                if (size >= kMinPart) continue;
                if (opaque) ++tinyParts;
                else if (!touchesBorder) ++tinyHoles;
            }
        EXPECT_EQ(tinyParts, 0);
        EXPECT_EQ(tinyHoles, 0);
    }
}

// The dialog's wordmark and the installer's welcome and finish picture: each a picture
// on black, with bright drawing in the rows between brightTop and brightBottom.
struct BitmapCase {
    const char* path;
    int width, height;
    int brightTop, brightBottom, brightAtLeast;
};
const BitmapCase kBitmaps[] = {
    {"/win32/resources/bitmap103.bmp", 96, 43, 10, 33, 200},
    {"/packaging/welcome.bmp", 164, 314, 96, 262, 4000},
};

TEST(Bitmaps, AreEightBitBottomUpBmpsOfTheirSizeWithTheirOwnColourTable) {
    for (const BitmapCase& c : kBitmaps) {
        SCOPED_TRACE(c.path);
        const std::vector<uint8_t> v = readBytes(kRoot + c.path);
        const uint32_t stride = (uint32_t(c.width) + 3) & ~3u, bits = 14 + 40 + 256 * 4;
        ASSERT_EQ(v.size(), bits + stride * uint32_t(c.height));
        EXPECT_EQ(v[0], 'B');
        EXPECT_EQ(v[1], 'M');
        EXPECT_EQ(le32(v, 2), v.size());
        EXPECT_EQ(le32(v, 6), 0u);
        EXPECT_EQ(le32(v, 10), bits);
        EXPECT_EQ(le32(v, 14), 40u);  // BITMAPINFOHEADER
        EXPECT_EQ(les32(v, 18), c.width);
        EXPECT_EQ(les32(v, 22), c.height);  // positive: bottom-up
        EXPECT_EQ(le16(v, 26), 1u);
        EXPECT_EQ(le16(v, 28), 8u);
        EXPECT_EQ(le32(v, 30), 0u);  // BI_RGB
        const uint32_t image = le32(v, 34), used = le32(v, 46);
        EXPECT_TRUE(image == 0 || image == stride * uint32_t(c.height)) << image;
        EXPECT_TRUE(used == 0 || used == 256) << used;
        for (int i = 0; i < 256; ++i) EXPECT_EQ(v[54 + 4 * i + 3], 0) << "reserved byte of colour " << i;

        // On black: the corners are black, and there is bright drawing in the middle rows.
        auto colour = [&](int x, int yTop) {
            const uint8_t ix = v[bits + uint32_t(c.height - 1 - yTop) * stride + uint32_t(x)];
            return Rgb{v[54 + 4 * ix + 2], v[54 + 4 * ix + 1], v[54 + 4 * ix]};
        };
        const int right = c.width - 1, bottom = c.height - 1;
        for (auto [x, y] : {std::pair{0, 0}, {right, 0}, {0, bottom}, {right, bottom}})
            EXPECT_LT(luma(colour(x, y)), 16) << x << "," << y;
        int bright = 0;
        for (int y = c.brightTop; y < c.brightBottom; ++y)
            for (int x = 0; x < c.width; ++x) bright += luma(colour(x, y)) > 150;
        EXPECT_GT(bright, c.brightAtLeast);
    }
}

TEST(Icon, HoldsOne32By32SixteenColourImageWithAnAndMask) {
    const std::vector<uint8_t> v = readBytes(kRoot + "/win32/resources/zintra.ico");
    constexpr uint32_t xorBytes = 32 * 32 / 2, andBytes = 32 * 4, dib = 40 + 16 * 4 + xorBytes + andBytes;
    ASSERT_EQ(v.size(), 6 + 16 + dib);
    EXPECT_EQ(le16(v, 0), 0u);
    EXPECT_EQ(le16(v, 2), 1u);  // icon
    EXPECT_EQ(le16(v, 4), 1u);  // one image
    EXPECT_EQ(v[6], 32);
    EXPECT_EQ(v[7], 32);
    EXPECT_EQ(v[8], 16);
    EXPECT_EQ(v[9], 0);
    EXPECT_EQ(le16(v, 12), 4u);
    EXPECT_EQ(le32(v, 14), dib);
    EXPECT_EQ(le32(v, 18), 22u);
    EXPECT_EQ(le32(v, 22), 40u);
    EXPECT_EQ(les32(v, 26), 32);
    EXPECT_EQ(les32(v, 30), 64);  // colour bitmap and mask together
    EXPECT_EQ(le16(v, 34), 1u);
    EXPECT_EQ(le16(v, 36), 4u);
    EXPECT_EQ(le32(v, 38), 0u);

    // Mask bit 1 = transparent. The crest stands free: its corners are
    // see-through, its middle is solid, and a fair part of the square is picture.
    const size_t maskAt = 22 + 40 + 64 + xorBytes;
    auto clear = [&](int x, int yTop) {
        return (v[maskAt + size_t(31 - yTop) * 4 + x / 8] >> (7 - x % 8)) & 1;
    };
    EXPECT_TRUE(clear(0, 0) && clear(31, 0) && clear(0, 31) && clear(31, 31));
    EXPECT_FALSE(clear(16, 16));
    int solid = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) solid += !clear(x, y);
    EXPECT_GT(solid, 32 * 32 / 4);
}

}  // namespace
