// The canvas: size rule, background with the centred logo, the cell blit, the frame
// buffers' row pitch for widths that are not a multiple of four, the palette.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "assets/sheet_layout.h"
#include "engine/saver_internals.h"
#include "settings/settings.h"
#include "tests/reference/plain_versions.h"

namespace {

// A sheet whose logo pixels tell where they came from, and whose first band holds a
// cell with a transparent hole and a black (255) pixel.
std::vector<uint8_t> makeFixtureSheet()
{
    std::vector<uint8_t> sheet(sheetWidth * sheetHeight, 0);
    for (int y = 0; y < logoHeight; ++y)
        for (int x = 0; x < logoWidth; ++x)
            sheet[y * sheetWidth + x] = uint8_t(1 + (x * 7 + y * 3) % 250);
    for (int x = 0; x < sheetWidth; ++x)
        sheet[x] = 255;  // the fill value is the first pixel
    for (int c = 0; c < cellColumns; ++c)
        for (int y = 0; y < cellHeight; ++y)
            for (int x = 0; x < cellWidth; ++x) {
                uint8_t value = uint8_t(10 + c);
                if (x < 5)
                    value = 0;  // transparent left strip
                if (x == 100 && y == 50)
                    value = 255;  // black is drawn like any other colour
                sheet[(firstBandRow + y) * sheetWidth + c * cellWidth + x] = value;
            }
    return sheet;
}

struct CanvasFixture : ::testing::Test {
    std::vector<uint8_t> sheet = makeFixtureSheet();
    std::vector<CellShape> shapes = std::vector<CellShape>(sheetCellCount);
    Saver saver = {};
    const Canvas& canvas = saver.internals.canvas;

    // The blit draws what the shapes say each cell draws: measured again after a change.
    void useSheet()
    {
        measureCellShapes(sheet.data(), shapes.data());
        saver.internals.sheet = sheet.data();
        saver.internals.shapes = shapes.data();
    }
    void SetUp() override
    {
        useSheet();
        setDefaultSettings(saver.internals.settings);
        saver.internals.settings.pictureCount = 0;  // no actors: frames are background alone
    }
    void TearDown() override
    {
        destroyScratchHeap(saver.internals.heap);
        saver = Saver{};
    }
    void build(int32_t clientWidth, int32_t clientHeight, uint32_t logo)
    {
        saver.internals.settings.showLogo = logo;
        sizeCanvasForClient(saver.internals.canvas, clientWidth, clientHeight);
        ASSERT_TRUE(allocFrame(saver.internals.canvas, saver.internals.heap));
        ASSERT_TRUE(paintBackground(saver.internals.canvas, saver.internals.heap, saver.internals.sheet, logo));
    }
    uint8_t frameAt(int x, int y) const { return canvas.framePixels[y * canvas.pitch + x]; }
};

}  // namespace

TEST(CanvasSizeRule, ClientAreaOrStretched640By480)
{
    const struct {
        int32_t clientWidth, clientHeight;
        int32_t width, height, stretched;
        int32_t logoX, logoY;
    } cases[] = {
        {640, 480, 640, 480, 0, 0, 0},        {639, 1000, 640, 480, 1, 0, 0},
        {1024, 479, 640, 480, 1, 0, 0},       {1024, 768, 1024, 768, 0, 192, 144},
        {800, 600, 800, 600, 0, 80, 60},      {1281, 1025, 1281, 1025, 0, 320, 272},
        {152, 112, 640, 480, 1, 0, 0},        {0, 0, 640, 480, 1, 0, 0},
        {-5, 900, 640, 480, 1, 0, 0},         {1366, 768, 1366, 768, 0, 363, 144},
    };
    for (const auto& c : cases) {
        Canvas canvas = {};
        sizeCanvasForClient(canvas, c.clientWidth, c.clientHeight);
        EXPECT_EQ(canvas.width, c.width) << c.clientWidth << "x" << c.clientHeight;
        EXPECT_EQ(canvas.height, c.height) << c.clientWidth << "x" << c.clientHeight;
        EXPECT_EQ(canvas.stretched, c.stretched) << c.clientWidth << "x" << c.clientHeight;
        EXPECT_EQ(canvas.clientWidth, c.clientWidth);
        EXPECT_EQ(canvas.clientHeight, c.clientHeight);
        EXPECT_EQ((canvas.width - logoWidth) / 2, c.logoX);
        EXPECT_EQ((canvas.height - logoHeight) / 2, c.logoY);
        EXPECT_EQ(canvas.pitch % 4, 0);
        EXPECT_GE(canvas.pitch, canvas.width);
        EXPECT_LT(canvas.pitch, canvas.width + 4);
    }
}

TEST_F(CanvasFixture, BackgroundHoldsTheLogoCentredOnTheFill)
{
    for (int32_t width : {1024, 1023, 1366, 641, 800}) {
        build(width, 768, 1);
        const int32_t x0 = (width - logoWidth) / 2;
        const int32_t y0 = (768 - logoHeight) / 2;
        int mismatches = 0;
        for (int32_t y = 0; y < canvas.height; ++y)
            for (int32_t x = 0; x < canvas.width; ++x) {
                const bool inLogo = x >= x0 && x < x0 + logoWidth && y >= y0 && y < y0 + logoHeight;
                const uint8_t want = inLogo ? sheet[(y - y0) * sheetWidth + (x - x0)] : 255;
                mismatches += canvas.background[y * canvas.pitch + x] != want;
            }
        EXPECT_EQ(mismatches, 0) << "width " << width;
        TearDown();
        SetUp();
    }
}

TEST_F(CanvasFixture, WithoutTheLogoTheBackgroundIsAllFill)
{
    build(1024, 768, 0);
    for (int32_t y = 0; y < canvas.height; ++y)
        for (int32_t x = 0; x < canvas.width; ++x)
            ASSERT_EQ(canvas.background[y * canvas.pitch + x], 255) << x << "," << y;
}

TEST_F(CanvasFixture, BlitLeavesIndexZeroAndDrawsEveryOtherIndex)
{
    build(640, 480, 1);
    composeFrame(saver);
    const std::vector<uint8_t> before(canvas.framePixels, canvas.framePixels + canvas.pitch * canvas.height);
    const int px = 33, py = 21;
    blitCell(saver, firstBandRow, 2, px, py);
    int changedOutsideCell = 0;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const bool inCell = x >= px && x < px + cellWidth && y >= py && y < py + cellHeight;
            const uint8_t old = before[y * canvas.pitch + x];
            if (!inCell) {
                changedOutsideCell += frameAt(x, y) != old;
                continue;
            }
            const uint8_t source = sheet[(firstBandRow + y - py) * sheetWidth + 2 * cellWidth + (x - px)];
            ASSERT_EQ(frameAt(x, y), source == 0 ? old : source) << x << "," << y;
        }
    EXPECT_EQ(changedOutsideCell, 0);
    EXPECT_EQ(frameAt(px + 100, py + 50), 255);
    EXPECT_EQ(frameAt(px + 6, py), 12);
}

// Random cells (a third of their pixels transparent, runs and single pixels alike) over
// a random frame, at random places of canvases of several widths: the blit leaves the
// very frame the plain one does, padding and everything outside the cell included;
// also where the afterimage columns are made from column 0, which the blit then reads,
// and where one pixel of an afterimage breaks that rule.
TEST_F(CanvasFixture, BlitMatchesThePlainBlitOnRandomCells)
{
    std::mt19937 generator(160105);
    for (uint8_t& pixel : sheet) {
        const uint32_t roll = generator();
        pixel = roll % 3 == 0 ? 0 : uint8_t(roll >> 8);
        if (roll % 17 == 0)
            pixel = 255;
    }
    enum class Afterimages { ownPixels, fromColumn0, onePixelOwn };
    const struct {
        Afterimages afterimages;
        int32_t width;
        int32_t fromColumn0;  // cells the sheet then blits from column 0
    } cases[] = {{Afterimages::ownPixels, 640, 0},     {Afterimages::ownPixels, 1023, 0},
                 {Afterimages::ownPixels, 1921, 0},    {Afterimages::ownPixels, 3840, 0},
                 {Afterimages::fromColumn0, 1921, 45}, {Afterimages::onePixelOwn, 640, 44}};
    for (const auto& c : cases) {
        const int32_t width = c.width;
        if (c.afterimages != Afterimages::ownPixels)
            for (int32_t y = firstBandRow; y < sheetHeight; ++y)
                for (int32_t column = 1; column < cellColumns; ++column)
                    for (int32_t x = 0; x < cellWidth; ++x)
                        sheet[size_t(y) * sheetWidth + column * cellWidth + x] =
                            afterimagePixel(sheet[size_t(y) * sheetWidth + x], column);
        if (c.afterimages == Afterimages::onePixelOwn)  // in band 3's darkest afterimage
            sheet[size_t(firstBandRow + 3 * cellHeight + 50) * sheetWidth + 3 * cellWidth + 80] ^= 0x40;
        useSheet();
        int32_t fromColumn0 = 0;
        for (const CellShape& shape : shapes)
            fromColumn0 += shape.fromColumn0;
        EXPECT_EQ(fromColumn0, c.fromColumn0) << "width " << width;
        build(width, 600, 0);
        std::vector<uint8_t> expected(size_t(canvas.pitch) * canvas.height);
        for (uint8_t& pixel : expected)
            pixel = uint8_t(generator());
        std::memcpy(canvas.framePixels, expected.data(), expected.size());
        for (int cell = 0; cell < 60; ++cell) {
            const int32_t bandRow = firstBandRow + cellHeight * int32_t(generator() % bandCount);
            const int32_t column = int32_t(generator() % cellColumns);
            const int32_t px = int32_t(generator() % uint32_t(canvas.width - cellWidth + 1));
            const int32_t py = int32_t(generator() % uint32_t(canvas.height - cellHeight + 1));
            blitCell(saver, bandRow, column, px, py);
            plainBlitCell(expected.data(), canvas.pitch, sheet.data(), bandRow, column, px, py);
        }
        EXPECT_EQ(0, std::memcmp(canvas.framePixels, expected.data(), expected.size())) << "width " << width;
        TearDown();
        SetUp();
    }
}

TEST_F(CanvasFixture, BlitAtTheLastPositionOfAnOddWidthStaysInTheRow)
{
    build(1023, 600, 0);
    composeFrame(saver);
    blitCell(saver, firstBandRow, 0, canvas.width - cellWidth, canvas.height - cellHeight);
    EXPECT_EQ(frameAt(canvas.width - 1, canvas.height - 1), 10);
    EXPECT_EQ(frameAt(canvas.width - cellWidth + 4, canvas.height - 1), 255);  // transparent strip
    // The next row starts with the fill: nothing wrapped into it.
    EXPECT_EQ(frameAt(0, canvas.height - cellHeight + 1), 255);
}

// Whatever the last tick drew gives way to the background, also when what it drew was
// forgotten or was too much to list. The fixture's cells draw more than the real
// sheet's boxes say, so only whole cells clear them.
TEST_F(CanvasFixture, EachFrameStartsAgainFromTheBackground)
{
    const struct {
        const char* what;
        void (*between)(Saver&);
    } cases[] = {
        {"two cells", [](Saver&) {}},
        {"after a reset", [](Saver& s) { resetDrawnCells(s.internals.drawn); }},
        {"after the frame was marked", [](Saver& s) { markWholeCanvasChanged(s.internals.drawn); }},
        {"after more cells than room",
         [](Saver& s) {
             for (int32_t i = 0; i <= maxDrawnCells; ++i)
                 blitCell(s, firstBandRow, 1, 3 * i, 2 * i);
         }},
    };
    build(800, 600, 1);
    for (const auto& c : cases) {
        composeFrame(saver);
        blitCell(saver, firstBandRow, 0, 0, 0);
        blitCell(saver, firstBandRow, 3, 800 - cellWidth, 600 - cellHeight);
        c.between(saver);
        composeFrame(saver);
        EXPECT_EQ(0, std::memcmp(canvas.framePixels, canvas.background, size_t(canvas.pitch) * canvas.height))
            << c.what;
    }
}

// A table whose last entry is not black, and whose neighbouring bytes differ: each entry
// takes the first three bytes of its four, in order, and black stays black whatever is
// stored.
TEST(CanvasPalette, EachEntryTakesRedGreenBlueAndTheLastIsBlack)
{
    uint8_t table[1024];
    for (int i = 0; i < 1024; ++i)
        table[i] = uint8_t(i * 7 + 3);
    ASSERT_TRUE(table[4 * 255] && table[4 * 255 + 1] && table[4 * 255 + 2]) << "fixture would not show black forced";
    uint8_t palette[256][3];
    std::memset(palette, 0x5A, sizeof palette);
    paletteFromTable(table, palette);
    for (int k = 0; k < 255; ++k)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(palette[k][c], table[4 * k + c]) << "entry " << k << " component " << c;
    EXPECT_EQ(palette[255][0], 0);
    EXPECT_EQ(palette[255][1], 0);
    EXPECT_EQ(palette[255][2], 0);
}
