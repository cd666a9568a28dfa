// End to end: the saver run full screen shows the logo exactly centred, colour for
// colour as the packed sheet and the palette say, with one picture flying over it.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assets/lzss_decode.h"
#include "assets/palette_table.h"
#include "assets/sheet_layout.h"
#include "win32/resources/resource.h"
#include "tests/win32/test_support_win32.h"

namespace {

uint32_t colourOf(uint8_t index)
{
    if (index == 255)
        return 0;
    return uint32_t(paletteTable[4 * index + 2]) | uint32_t(paletteTable[4 * index + 1]) << 8 |
           uint32_t(paletteTable[4 * index]) << 16;
}

struct Difference {
    int left, top, right, bottom;  // right < 0 when nothing differs
};

// Runs the saver full screen, reads the screen back once the frames flow, closes the
// saver with a key, and returns where the screen differs from the background.
Difference runSaverAgainstBackground(bool logo)
{
    std::vector<uint8_t> sheet(sheetBytes);
    lzssDecode(packedImageFromBytes(packedSheetRecord), sheet.data());
    const uint8_t* pixels = sheet.data() + sheetHeaderBytes;

    SaverProcess saver(L"/s");
    EXPECT_TRUE(saver.started);
    HWND window = waitForWindow(nullptr, L"WindowsScreenSaverClass", L"Screen Saver", 10000);
    EXPECT_NE(window, nullptr);
    pumpMessages(500);

    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    const std::vector<uint32_t> shown = grabPixels(nullptr, width, height);
    PostMessageW(window, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(saver.waitForExit(10000));

    const int x0 = (width - logoWidth) / 2, y0 = (height - logoHeight) / 2;
    Difference difference = {width, height, -1, -1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inLogo = logo && x >= x0 && x < x0 + logoWidth && y >= y0 && y < y0 + logoHeight;
            const uint32_t want = inLogo ? colourOf(pixels[(y - y0) * sheetWidth + (x - x0)]) : 0;
            if (shown[size_t(y) * width + x] != want) {
                difference.left = std::min(difference.left, x);
                difference.right = std::max(difference.right, x);
                difference.top = std::min(difference.top, y);
                difference.bottom = std::max(difference.bottom, y);
            }
        }
    return difference;
}

// Everything differs from the background only where the one picture flies.
void expectOnePictureOverBackground(const Difference& d, bool logo)
{
    ASSERT_GE(d.right, 0) << "no picture on the screen, logo " << logo;
    EXPECT_LE(d.right - d.left + 1, cellWidth) << "logo " << logo;
    EXPECT_LE(d.bottom - d.top + 1, cellHeight) << "logo " << logo;
}

}  // namespace

TEST(FullScreenPicture, LogoCentredInItsColoursWithOnePictureOverIt)
{
    for (DWORD logo : {1u, 0u}) {
        storeSettings({{L"ObjNum", 1}, {L"DispZintraLogo", logo}});
        expectOnePictureOverBackground(runSaverAgainstBackground(logo != 0), logo != 0);
    }
    deleteSettingsKey();
}

TEST(FullScreenPicture, FollowsWhatTheDialogSaved)
{
    storeSettings({{L"ObjNum", 1}, {L"DispZintraLogo", 1}});
    SaverProcess settingsRun(L"/c");
    ASSERT_TRUE(settingsRun.started);
    HWND dialog = waitForWindow(nullptr, L"#32770", L"Zintra ScreenSaver", 10000);
    ASSERT_NE(dialog, nullptr);
    // Untick the logo box and press OK, as a user would.
    HWND logoBox = GetDlgItem(dialog, IDC_DISP_LOGO);
    ASSERT_EQ(SendMessageW(logoBox, BM_GETCHECK, 0, 0), BST_CHECKED) << "the dialog did not load the stored logo";
    SendMessageW(logoBox, BM_CLICK, 0, 0);
    ASSERT_EQ(SendMessageW(logoBox, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(settingsRun.waitForExit(10000));
    EXPECT_EQ(settingsRun.exitCode(), 1u);

    expectOnePictureOverBackground(runSaverAgainstBackground(false), false);
    deleteSettingsKey();
}
