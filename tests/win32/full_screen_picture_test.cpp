// End to end: the saver run full screen through the host, its loop and its timer, shows
// on the screen exactly the frame zintra-render draws for the same seed, settings and
// tick count; also with the settings the dialog (a real /c run) saved.
#include <gtest/gtest.h>

#include <windows.h>

#include <mmsystem.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "win32/default_saver_proc_win32.h"
#include "win32/monitors_win32.h"
#include "win32/resources/resource.h"
#include "win32/saver_host_win32.h"
#include "win32/saver_proc_win32.h"
#include "tests/win32/reference_frames_win32.h"
#include "tests/win32/test_support_win32.h"

namespace {

DWORD seedForTest = 0;
DWORD WINAPI fixedSeedSource() { return seedForTest; }

// Frame ticks the loop took from the queue (a thread timer, such as the script's, has
// no window and may carry any id).
int ticksTaken = 0;
LRESULT CALLBACK countTicks(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && message->message == WM_TIMER && message->hwnd &&
        message->wParam == frameTimerId)
        ++ticksTaken;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

struct Shown {
    int exitCode = 0;
    int width = 0, height = 0;
    std::vector<uint32_t> screen;
};

// Runs full screen with the case's seed; once the timer has ticked a few times it is
// stopped and the run brought to exactly the case's tick count, the screen read back,
// and a key closes the saver.
Shown runFullScreenTo(const ReferenceCase& c)
{
    SaverPlatform platform = systemPlatform;
    platform.now = fixedSeedSource;
    seedForTest = c.seed;
    ticksTaken = 0;
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, countTicks, nullptr, GetCurrentThreadId());
    Shown shown;
    scriptLoop({[&c] {
                    HWND window = saverWindowOfThisThread(L"Screen Saver");
                    if (!window || ticksTaken < 3)
                        return false;
                    // Stopping the timer also drops a tick already queued.
                    KillTimer(window, frameTimerId);
                    for (int tick = ticksTaken; tick < c.ticks; ++tick)
                        SendMessageW(window, WM_TIMER, frameTimerId, 0);
                    return true;
                },
                [] { return true; },  // the loop goes idle once, so the last tick reaches the screen
                [&shown] {
                    HWND window = saverWindowOfThisThread(L"Screen Saver");
                    if (!window)
                        return false;
                    shown.width = GetSystemMetrics(SM_CXSCREEN);
                    shown.height = GetSystemMetrics(SM_CYSCREEN);
                    shown.screen = grabPixels(nullptr, shown.width, shown.height);
                    return PostMessageW(window, WM_KEYDOWN, VK_SPACE, 0) != 0;
                }},
               20);
    shown.exitCode = runFullScreen(GetModuleHandleW(nullptr), platform);
    stopScript();
    if (hook)
        UnhookWindowsHookEx(hook);
    return shown;
}

void expectTheRenderToolsFrame(const std::string& name, bool storeTheCase)
{
    ReferenceCase c;
    ReferenceFrame reference;
    ASSERT_TRUE(referenceCase(name, c) && readReference(name, reference)) << "no reference frame " << name;
    if (storeTheCase)
        storeSettings({{L"ObjNum", c.count}, {L"ObjType", c.kinds}, {L"Mirage", c.trail}, {L"DispZintraLogo", c.logo}});
    const Shown shown = runFullScreenTo(c);
    EXPECT_EQ(shown.exitCode, 0) << name;
    ASSERT_LT(ticksTaken, c.ticks) << "the timer ran past the case's tick count";
    ASSERT_EQ(shown.width, reference.width) << "the test display is not the case's size";
    ASSERT_EQ(shown.height, reference.height);
    int wrong = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            wrong += shown.screen[size_t(y) * shown.width + x] != reference.colourAt(x, y);
    EXPECT_EQ(wrong, 0) << name << ": pixels unlike zintra-render's frame after " << c.ticks << " ticks";
}

}  // namespace

TEST(FullScreenPicture, ShowsTheRenderToolsFrameWithAndWithoutTheLogo)
{
    expectTheRenderToolsFrame("full-screen-logo", true);
    expectTheRenderToolsFrame("full-screen-no-logo", true);
    deleteSettingsKey();
}

TEST(FullScreenPicture, FollowsWhatTheDialogSaved)
{
    ReferenceCase c;
    ASSERT_TRUE(referenceCase("full-screen-no-logo", c));
    storeSettings({{L"ObjNum", c.count}, {L"ObjType", c.kinds}, {L"Mirage", c.trail}, {L"DispZintraLogo", 1}});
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

    expectTheRenderToolsFrame("full-screen-no-logo", false);
    deleteSettingsKey();
}

// Run by the win32.DpiScale entries only, in a prefix whose LogPixels is ZINTRA_DPI on a
// display large enough that the scaled canvas is not stretched: each canvas pixel shows
// as a block of whole device pixels, as zintra-render --scale draws it.
TEST(DpiScale, FullScreenShowsTheRenderToolsFrameAtTheScaleOfTheDpi)
{
    const char* dpiText = std::getenv("ZINTRA_DPI");
    ASSERT_NE(dpiText, nullptr) << "run through tests/wine/dpi-suite.sh";
    const int dpi = std::atoi(dpiText);
    const int expectedScale = dpi < 192 ? 1 : dpi / 96;
    EXPECT_EQ(systemDpi(), uint32_t(dpi));
    ListedMonitor monitors[maxInstances];
    ASSERT_GE(systemMonitors(monitors, maxInstances), 1);
    EXPECT_EQ(scaleForDpi(monitors[0].dpi), expectedScale) << "the monitor's own DPI";
    expectTheRenderToolsFrame("dpi-" + std::to_string(dpi), true);
    deleteSettingsKey();
}
