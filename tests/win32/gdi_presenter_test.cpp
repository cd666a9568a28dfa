// The GDI presenter on a real window: the bitmap description after createPresenter, the
// window's pixels after one frame, one to one and stretched, and painting.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "assets/palette_table.h"
#include "engine/saver_internals.h"
#include "win32/gdi_presenter_win32.h"
#include "win32/saver_proc_win32.h"
#include "win32/default_saver_proc_win32.h"
#include "settings/settings.h"
#include "tests/win32/test_support_win32.h"

namespace {

// Checks the presenter by reading a real window back and comparing its pixels with the palette
// colours of the canvas indices behind them. The fixture's RunningSaver reaches the window
// procedure as the creation parameter; the frame timer is then stopped and WM_TIMER sent by hand,
// so the frame in memory stays the one on screen while a test compares the two. Tests that loop
// over sizes share the fixture's window member, and destroy and clear it on each pass. Stretched
// windows get a looser comparison, because one shown pixel may stand for several canvas pixels.
const wchar_t className[] = L"ZintraPresentationTest";

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> bgrx;
    // Rows follow each other without padding, so in a 640-wide picture (3, 2) is word 2 * 640 + 3
    // = 1283. The caller keeps x and y in range.
    uint32_t at(int x, int y) const { return bgrx[size_t(y) * width + x]; }
};

Pixels readWindow(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    Pixels pixels;
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    pixels.width = client.right;
    pixels.height = client.bottom;
    pixels.bgrx = grabPixels(window, pixels.width, pixels.height);
    return pixels;
}

// The colour a palette index should show as, in the DIB section's blue-green-red word.
uint32_t colourOf(uint8_t index)
{
    const uint8_t* entry = saverPalette()[index];  // red, green, blue
    // Red 0x12, green 0x34, blue 0x56 give 0x123456. The top byte stays 0, and the tests compare
    // whole words, so the pixels read back must have it 0 too.
    return uint32_t(entry[2]) | uint32_t(entry[1]) << 8 | uint32_t(entry[0]) << 16;
}

uint8_t indexAt(const Saver& saver, int x, int y)
{
    const Canvas& canvas = saver.internals.canvas;
    // Canvas rows lie pitch bytes apart, not width: a row can be longer than the pixels it shows.
    return canvas.framePixels[size_t(y) * canvas.pitch + x];
}

// The record is bound to the saver when the fixture is built, so saver has to stay declared before
// runningSaver. The window member is non-null only while a window needs destroying.
struct Presentation : ::testing::Test {
    TestSaver saver;
    RunningSaver& runningSaver = saver.record();
    HWND window = nullptr;

    uint8_t frameIndex(int x, int y) const { return indexAt(runningSaver.session.instances[0].saver, x, y); }
    void SetUp() override
    {
        deleteSettingsKey();
        registerWindowClass(className, SaverProc);
    }
    void TearDown() override
    {
        // A window is still here when a test ended early on a failed assertion, or made one
        // without destroying it itself.
        if (window)
            DestroyWindow(window);
        pumpMessages(0);
    }
    // A saver window with the given client size whose timer is stopped, after one tick.
    void showOneFrame(int width, int height)
    {
        // A popup without a border has a client area as large as the window, so width and height
        // are the client size. Being topmost keeps ordinary windows from covering the pixels that
        // are read back.
        window = CreateWindowExW(WS_EX_TOPMOST, className, L"presentation", WS_POPUP | WS_VISIBLE, 0, 0, width,
                                 height, nullptr, nullptr, GetModuleHandleW(nullptr), &runningSaver);
        ASSERT_NE(window, nullptr);
        // From here on only the tick sent below composes a frame; a running timer could change the
        // canvas between showing and comparing.
        KillTimer(window, frameTimerId);
        pumpMessages(100);  // let the window appear and paint its own background first
        // Sent, not posted: the tick has been handled when this returns.
        SendMessageW(window, WM_TIMER, frameTimerId, 0);
    }
};

}  // namespace

TEST_F(Presentation, BitmapDescriptionAfterCreation)
{
    for (int width : {640, 1023}) {
        showOneFrame(width, 480);
        const auto* header = &runningSaver.gdi[0].bitmap.header;
        EXPECT_EQ(header->biSize, 40u);
        EXPECT_EQ(header->biWidth, width);
        // A negative height marks a top-down DIB, so row 0 of the memory is the top row of the
        // picture.
        EXPECT_EQ(header->biHeight, -480) << "rows stay top row first";
        EXPECT_EQ(header->biPlanes, 1);
        EXPECT_EQ(header->biBitCount, 8);
        EXPECT_EQ(header->biCompression, DWORD(BI_RGB));
        const auto* table = runningSaver.gdi[0].bitmap.colours;
        // The table has four bytes for each colour, of which the first three are compared. Index
        // 255 is left out here because it must be black, as checked below.
        for (int k = 0; k < 255; ++k) {
            EXPECT_EQ(table[k].rgbRed, paletteTable[4 * k + 0]) << k;
            EXPECT_EQ(table[k].rgbGreen, paletteTable[4 * k + 1]) << k;
            EXPECT_EQ(table[k].rgbBlue, paletteTable[4 * k + 2]) << k;
        }
        // The OR of the three parts is 0 only when each of them is 0.
        EXPECT_EQ(table[255].rgbRed | table[255].rgbGreen | table[255].rgbBlue, 0);
        PALETTEENTRY entries[256];
        ASSERT_EQ(GetPaletteEntries(runningSaver.gdi[0].palette, 0, 256, entries), 256u);
        EXPECT_EQ(entries[1].peRed, paletteTable[4]);
        EXPECT_EQ(entries[255].peRed | entries[255].peGreen | entries[255].peBlue, 0);
        DestroyWindow(window);
        // Cleared so that TearDown does not destroy the same window again.
        window = nullptr;
        pumpMessages(0);
    }
}

TEST_F(Presentation, OneToOneShowsEveryPixelInItsColourAtEveryWidth)
{
    // DIB rows are padded to a multiple of four bytes. At 8 bits a pixel 640 and 1024 need no
    // padding, while 1023, 1021 and 1018 need 1, 3 and 2 bytes, so a mix-up of width and pitch
    // would show as slanted rows.
    for (int width : {640, 1024, 1023, 1021, 1018}) {
        showOneFrame(width, 600);
        ASSERT_EQ(runningSaver.session.instances[0].saver.internals.canvas.stretched, 0);
        Pixels shown = readWindow(window);
        ASSERT_EQ(shown.width, width);
        int mismatches = 0;
        for (int y = 0; y < runningSaver.session.instances[0].saver.internals.canvas.height; ++y)
            for (int x = 0; x < runningSaver.session.instances[0].saver.internals.canvas.width; ++x)
                mismatches += shown.at(x, y) != colourOf(frameIndex(x, y));
        EXPECT_EQ(mismatches, 0) << "width " << width;
        DestroyWindow(window);
        window = nullptr;
        pumpMessages(0);
    }
}

// However a shrink mixes the canvas pixels that fall on one shown pixel, wherever all
// the canvas pixels a shown pixel can stand for are one colour, that colour must show.
void expectScaledCanvas(const Pixels& shown, const Saver& saver)
{
    auto frameIndex = [&saver](int x, int y) { return indexAt(saver, x, y); };
    int uniform = 0, mismatches = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            // The box of canvas pixels that a shown pixel may come from, one pixel wider on each
            // side to allow for rounding, and clamped to the 640x480 canvas. For a width of 152, x
            // = 10 gives 6400 / 152 = 42 and 7040 / 152 = 46, so columns 41 to 47.
            const int left = std::max(0, x * 640 / shown.width - 1);
            const int right = std::min(639, (x + 1) * 640 / shown.width + 1);
            const int top = std::max(0, y * 480 / shown.height - 1);
            const int bottom = std::min(479, (y + 1) * 480 / shown.height + 1);
            const uint8_t first = frameIndex(left, top);
            bool same = true;
            for (int cy = top; cy <= bottom && same; ++cy)
                for (int cx = left; cx <= right && same; ++cx)
                    same = frameIndex(cx, cy) == first;
            if (!same)
                continue;
            ++uniform;
            mismatches += shown.at(x, y) != colourOf(first);
        }
    // Without enough boxes of one colour the mismatch count would prove nothing. At 152x112 more
    // than 4256 of the 17024 pixels must have been compared.
    EXPECT_GT(uniform, shown.width * shown.height / 4);
    EXPECT_EQ(mismatches, 0);
}

TEST_F(Presentation, StretchedShowsTheCanvasScaledToTheClientArea)
{
    // One row too few, one column too few, and a small preview size: falling short in one
    // direction is enough for stretching, even when the other direction then grows.
    for (SIZE client : {SIZE{1024, 479}, SIZE{639, 700}, SIZE{152, 112}}) {
        showOneFrame(client.cx, client.cy);
        ASSERT_EQ(runningSaver.session.instances[0].saver.internals.canvas.stretched, 1);
        ASSERT_EQ(runningSaver.session.instances[0].saver.internals.canvas.width, 640);
        Pixels shown = readWindow(window);
        ASSERT_EQ(shown.width, client.cx);
        ASSERT_EQ(shown.height, client.cy);
        expectScaledCanvas(shown, runningSaver.session.instances[0].saver);
        DestroyWindow(window);
        window = nullptr;
        pumpMessages(0);
    }
}

TEST_F(Presentation, StretchedShrinkNeverDarkensAlternatingColours)
{
    // Yellow and cyan side by side: their AND is a darker green with no red or blue,
    // while either of them, or their mix, has red plus blue of about 255.
    const uint8_t yellow = 10, cyan = 11;
    for (SIZE client : {SIZE{152, 112}, SIZE{320, 240}, SIZE{639, 479}}) {
        showOneFrame(client.cx, client.cy);
        ASSERT_EQ(runningSaver.session.instances[0].saver.internals.canvas.stretched, 1);
        auto* table = runningSaver.gdi[0].bitmap.colours;
        // RGBQUAD holds blue, green, red and a reserved byte, in that order.
        table[yellow] = RGBQUAD{0, 255, 255, 0};
        table[cyan] = RGBQUAD{255, 255, 0, 0};
        // A checkerboard: neighbours along a row and along a column differ, so each shrink has
        // both colours to mix.
        for (int y = 0; y < runningSaver.session.instances[0].saver.internals.canvas.height; ++y)
            for (int x = 0; x < runningSaver.session.instances[0].saver.internals.canvas.width; ++x)
                runningSaver.session.instances[0].saver.internals.canvas.framePixels[size_t(y) * runningSaver.session.instances[0].saver.internals.canvas.pitch + x] = (x + y) % 2 ? yellow : cyan;
        HDC deviceContext = GetDC(window);
        // Presented directly, because a tick would compose a new frame over the pattern.
        presentFrame(runningSaver.gdi[0], runningSaver.session.instances[0].saver, deviceContext);
        ReleaseDC(window, deviceContext);
        const Pixels shown = readWindow(window);
        int darkened = 0;
        for (uint32_t pixel : shown.bgrx) {
            const int blue = pixel & 0xFF, green = pixel >> 8 & 0xFF, red = pixel >> 16 & 0xFF;
            // Yellow and cyan each have red plus blue of 255, and an even mix about 254. Their AND
            // is pure green with a sum of 0, which the limit of 200 catches.
            darkened += red + blue < 200 || green < 200;
        }
        EXPECT_EQ(darkened, 0) << client.cx << "x" << client.cy;
        DestroyWindow(window);
        window = nullptr;
        pumpMessages(0);
    }
}

TEST_F(Presentation, PaintingBeforeTheFirstTickShowsNoFrame)
{
    // The frame is all index 0 until a tick composes it; that must never reach the screen.
    window = CreateWindowExW(WS_EX_TOPMOST, className, L"presentation", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600,
                             nullptr, nullptr, GetModuleHandleW(nullptr), &runningSaver);
    ASSERT_NE(window, nullptr);
    KillTimer(window, frameTimerId);
    InvalidateRect(window, nullptr, FALSE);
    pumpMessages(100);
    const Pixels shown = readWindow(window);
    EXPECT_EQ(std::count(shown.bgrx.begin(), shown.bgrx.end(), colourOf(0)), 0);
    // No update region may be left: Windows keeps producing WM_PAINT for a window until the region
    // is validated.
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE)) << "the paint was not validated";
    // Once a tick has composed the frame, painting shows it whole.
    SendMessageW(window, WM_TIMER, frameTimerId, 0);
    HDC deviceContext = GetDC(window);
    // Wipes out what the tick drew, so that the pixels compared below can only come from painting.
    PatBlt(deviceContext, 0, 0, 800, 600, BLACKNESS);
    ReleaseDC(window, deviceContext);
    InvalidateRect(window, nullptr, FALSE);
    pumpMessages(100);
    const Pixels painted = readWindow(window);
    int mismatches = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            mismatches += painted.at(x, y) != colourOf(frameIndex(x, y));
    EXPECT_EQ(mismatches, 0);
}
