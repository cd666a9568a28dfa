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
#include "tests/win32/test_support_win32.h"

namespace {

uint32_t colourOf(uint8_t index)
{
    if (index == 255)
        return 0;
    return uint32_t(paletteTable[4 * index + 2]) | uint32_t(paletteTable[4 * index + 1]) << 8 |
           uint32_t(paletteTable[4 * index]) << 16;
}

void storeSettings(DWORD count, DWORD logo)
{
    deleteSettingsKey();
    HKEY key;
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Quorvane\\ScreenSaver\\Zintra", 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &key, nullptr);
    RegSetValueExW(key, L"ObjNum", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4);
    RegSetValueExW(key, L"DispZintraLogo", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&logo), 4);
    RegCloseKey(key);
}

}  // namespace

TEST(FullScreenPicture, LogoCentredInItsColoursWithOnePictureOverIt)
{
    std::vector<uint8_t> sheet(sheetBytes);
    lzssDecode(packedImageFromBytes(packedSheetRecord), sheet.data());
    const uint8_t* pixels = sheet.data() + sheetHeaderBytes;

    for (DWORD logo : {1u, 0u}) {
        storeSettings(1, logo);
        std::wstring commandLine = L"\"" + saverPath() + L"\" /s";
        STARTUPINFOW startup = {sizeof startup};
        PROCESS_INFORMATION process = {};
        ASSERT_TRUE(CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &process));
        HWND window = nullptr;
        for (int i = 0; i < 500 && !window; ++i) {
            window = FindWindowW(L"WindowsScreenSaverClass", L"Screen Saver");
            pumpMessages(20);
        }
        ASSERT_NE(window, nullptr);
        pumpMessages(500);

        const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        const std::vector<uint32_t> shown = grabPixels(nullptr, width, height);
        PostMessageW(window, WM_KEYDOWN, VK_SPACE, 0);
        EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);

        const int x0 = (width - logoWidth) / 2, y0 = (height - logoHeight) / 2;
        int left = width, top = height, right = -1, bottom = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool inLogo = logo && x >= x0 && x < x0 + logoWidth && y >= y0 && y < y0 + logoHeight;
                const uint32_t want = inLogo ? colourOf(pixels[(y - y0) * sheetWidth + (x - x0)]) : 0;
                if (shown[size_t(y) * width + x] != want) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        // Everything differs from the background only where the one picture flies.
        ASSERT_GE(right, 0) << "no picture on the screen, logo " << logo;
        EXPECT_LE(right - left + 1, cellWidth) << "logo " << logo;
        EXPECT_LE(bottom - top + 1, cellHeight) << "logo " << logo;
    }
    deleteSettingsKey();
}
