// The host's modes run inside the test process: the tick rate of a full-screen run,
// the full-screen window following a display change, the preview window's class and
// DPI context, and the settings run when the dialog cannot be made.
#include <gtest/gtest.h>

#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <vector>

#include "engine/saver_internals.h"
#include "win32/saver_proc_win32.h"
#include "win32/default_saver_proc_win32.h"
#include "win32/saver_host_win32.h"
#include "tests/win32/test_support_win32.h"

namespace {

// Runs the host's modes on the test's own thread, where a run that opens its window or dialog does
// not return until that is closed. A test therefore hands its steps to scriptLoop before the call;
// the steps find the window, act on it and note what they see, and most checks follow once the run
// has returned and stopScript was called. The fixture's copy of the platform lets a test replace
// single system functions, and settings are stored before the run starts.
const wchar_t saverClass[] = L"WindowsScreenSaverClass";

RECT screenForTest = {};
// A plain function has no captures, so the rectangle it answers with is a file-level variable that
// a test changes while the host runs.
RECT testVirtualScreen() { return screenForTest; }

// Frame-timer messages taken from this thread's queue, and when.
std::vector<DWORD> tickTimes;
LRESULT CALLBACK countTicks(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    // Only removed messages count, since a message merely peeked at would pass through the hook
    // again. A timer without a window, or with another id, is not the frame timer.
    if (code == HC_ACTION && wParam == PM_REMOVE && message->message == WM_TIMER && message->hwnd &&
        message->wParam == frameTimerId)
        tickTimes.push_back(timeGetTime());
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Each test gets a fresh copy of the platform, so a function replaced in one does not reach the
// next.
struct HostModes : ::testing::Test {
    // Tests stand in for some of the system's answers here.
    SaverPlatform platform = systemPlatform;
    void SetUp() override { deleteSettingsKey(); }
    void TearDown() override
    {
        pumpMessages(0);
        deleteSettingsKey();
    }
};

}  // namespace

TEST_F(HostModes, FullScreenTicksComeEvery16Milliseconds)
{
    storeSettings({{L"ObjNum", 20}, {L"ObjType", 0xfff}, {L"Mirage", 1}, {L"DispZintraLogo", 1}});
    tickTimes.clear();
    // Hooks this thread only, which is enough because runFullScreen takes its messages here.
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, countTicks, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    bool closedHere = false;  // not by anything else on the way
    // The step answers false while there is no window yet, and true once the close is posted.
    // Posting leaves the closing to the host's own loop.
    scriptLoop({[&closedHere] {
                    HWND window = saverWindowOfThisThread(L"Screen Saver");
                    closedHere = window && PostMessageW(window, WM_CLOSE, 0, 0);
                    return closedHere;
                }},
               3000);
    const int exitCode = runFullScreen(GetModuleHandleW(nullptr), platform);
    stopScript();
    EXPECT_TRUE(closedHere) << "the run ended before it was closed";
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(exitCode, 0);
    ASSERT_GE(tickTimes.size(), 20u);
    const double seconds = (tickTimes.back() - tickTimes.front()) / 1000.0;
    // Ticks enclose one gap fewer than their number: 188 ticks 16 ms apart span 2992 ms, and 187 /
    // 2.992 = 62.5.
    const double perSecond = (tickTimes.size() - 1) / seconds;
    std::vector<DWORD> gaps;
    for (size_t i = 1; i < tickTimes.size(); ++i)
        gaps.push_back(tickTimes[i] - tickTimes[i - 1]);
    // Puts the median in its place without sorting the rest. At least 20 ticks were asserted, so
    // there are at least 19 gaps.
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    const DWORD medianGap = gaps[gaps.size() / 2];
    // The 16 ms period means 62.5 a second; a timer served on a 15.625 ms clock gives
    // every 31 ms. The median gap holds even when a busy machine delays a few ticks.
    EXPECT_GE(medianGap, 14u) << tickTimes.size() << " ticks in " << seconds << " s";
    EXPECT_LE(medianGap, 19u) << tickTimes.size() << " ticks in " << seconds << " s";
    // Gaps of 31 ms would give about 32 a second and fail here; the upper limit below catches
    // ticks that come too fast, such as 67 a second at 15 ms.
    EXPECT_GT(perSecond, 40.0) << tickTimes.size() << " ticks in " << seconds << " s";
    EXPECT_LT(perSecond, 66.0) << tickTimes.size() << " ticks in " << seconds << " s";
}

TEST_F(HostModes, FullScreenCoversEachNewVirtualScreenAndRebuildsTheCanvas)
{
    storeSettings({{L"ObjNum", 3}, {L"ObjType", 0xfff}, {L"Mirage", 1}});
    const struct {
        RECT screen;
        int canvasWidth, canvasHeight, stretched;
    } changes[] = {
        {{10, 20, 810, 620}, 800, 600, 0},      // a smaller resolution
        {{-100, 0, 921, 700}, 1021, 700, 0},    // a monitor on the left, odd width
        {{0, 0, 600, 400}, 640, 480, 1},        // too small for the canvas: stretched
        {{0, 0, 1024, 768}, 1024, 768, 0},      // back to the first
    };
    // Set before the run, which takes its first window size from it.
    screenForTest = RECT{0, 0, 1024, 768};
    platform.measureVirtualScreen = testVirtualScreen;
    // Copied out during the run, because the checks come after it, when the window is gone. The
    // canvas pixels and the palette handle may no longer be used then; only sizes, and whether
    // there was a palette, are compared.
    struct Seen {
        RECT window;
        Canvas canvas;
        HPALETTE palette;
        bool framesGoOn;
    };
    std::vector<Seen> seen;
    std::vector<std::function<bool()>> steps;
    for (const auto& change : changes) {
        // Two steps for each change: this one makes it, the next looks at the result. The
        // reference into changes stays valid because the array outlives the run.
        steps.push_back([&change] {
            HWND window = saverWindowOfThisThread(L"Screen Saver");
            if (!window)
                return false;
            // Must come before the message, so that the host measures the new screen. The message
            // itself carries only a size, 1021 by 700 for the second change, so the origin at -100
            // can only come from the measuring function.
            screenForTest = change.screen;
            SendMessageW(window, WM_DISPLAYCHANGE, 32,
                         MAKELPARAM(change.screen.right - change.screen.left, change.screen.bottom - change.screen.top));
            return true;
        });
        steps.push_back([&seen] {
            HWND window = saverWindowOfThisThread(L"Screen Saver");
            if (!window)
                return false;
            Seen now = {};
            GetWindowRect(window, &now.window);
            const RunningSaver& runningSaver = *runningSaverOf(window);
            now.canvas = runningSaver.session.instances[0].saver.internals.canvas;
            now.palette = runningSaver.gdi[0].palette;
            // Frames go on: the new canvas's pictures keep moving.
            if (runningSaver.session.instances[0].saver.internals.actors) {
                // A copy, since ticks handled by the pumping below change the actor in place. In
                // 100 ms about six ticks are due, and a move along either axis is enough.
                const Actor before = runningSaver.session.instances[0].saver.internals.actors[0];
                pumpMessages(100);
                const Actor after = runningSaver.session.instances[0].saver.internals.actors[0];
                now.framesGoOn = after.x != before.x || after.y != before.y;
            }
            seen.push_back(now);
            return true;
        });
    }
    // The last step ends the run, so runFullScreen returns and the checks can begin.
    steps.push_back([] {
        HWND window = saverWindowOfThisThread(L"Screen Saver");
        return window && PostMessageW(window, WM_CLOSE, 0, 0);
    });
    scriptLoop(steps, 250);
    EXPECT_EQ(runFullScreen(GetModuleHandleW(nullptr), platform), 0);
    stopScript();
    // Stops here when the run ended early or a step did not finish; the loop below indexes both
    // lists alike.
    ASSERT_EQ(seen.size(), std::size(changes));
    for (size_t i = 0; i < seen.size(); ++i) {
        const RECT& want = changes[i].screen;
        const RECT& got = seen[i].window;
        EXPECT_EQ(got.left, want.left) << i;
        EXPECT_EQ(got.top, want.top) << i;
        EXPECT_EQ(got.right, want.right) << i;
        EXPECT_EQ(got.bottom, want.bottom) << i;
        // The client area follows the screen even where the canvas does not: the third change has
        // a client of 600x400 and a canvas of 640x480.
        EXPECT_EQ(seen[i].canvas.clientWidth, want.right - want.left) << i;
        EXPECT_EQ(seen[i].canvas.clientHeight, want.bottom - want.top) << i;
        EXPECT_EQ(seen[i].canvas.width, changes[i].canvasWidth) << i;
        EXPECT_EQ(seen[i].canvas.height, changes[i].canvasHeight) << i;
        EXPECT_EQ(seen[i].canvas.stretched, changes[i].stretched) << i;
        EXPECT_NE(seen[i].palette, nullptr) << i;
        EXPECT_TRUE(seen[i].framesGoOn) << i;
    }
}

// The DPI functions of newer systems, looked up as the host does.
template <typename Function>
Function userFunction(const char* name)
{
    // The result is null where user32 lacks the function, so callers test it before use.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}
const auto setThreadDpi = userFunction<HANDLE(WINAPI*)(HANDLE)>("SetThreadDpiAwarenessContext");
const auto threadDpi = userFunction<HANDLE(WINAPI*)()>("GetThreadDpiAwarenessContext");
const auto windowDpi = userFunction<HANDLE(WINAPI*)(HWND)>("GetWindowDpiAwarenessContext");
// Contexts are compared through this function, because different handle values can stand for the
// same context.
const auto sameDpi = userFunction<BOOL(WINAPI*)(HANDLE, HANDLE)>("AreDpiAwarenessContextsEqual");
const HANDLE unaware = reinterpret_cast<HANDLE>(intptr_t(-1));
const HANDLE perMonitorAware = reinterpret_cast<HANDLE>(intptr_t(-3));

TEST_F(HostModes, PreviewTakesItsParentsDpiContextAndShowsTheArrow)
{
    ASSERT_TRUE(setThreadDpi && threadDpi && windowDpi && sameDpi) << "this Wine lacks the DPI context functions";
    const HANDLE threadBefore = threadDpi();
    registerWindowClass(L"ZintraInProcessPreviewParent", DefWindowProcW);
    // A panel whose DPI awareness is not this thread's.
    const HANDLE previous = setThreadDpi(sameDpi(threadBefore, unaware) ? perMonitorAware : unaware);
    HWND parent = CreateWindowExW(0, L"ZintraInProcessPreviewParent", L"parent", WS_POPUP | WS_VISIBLE, 50, 50, 152,
                                  112, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    setThreadDpi(previous);
    ASSERT_NE(parent, nullptr);
    const HANDLE parentDpi = windowDpi(parent);
    ASSERT_NE(previous, nullptr);
    // Were the two equal, the checks on the preview's context would pass without the host doing
    // anything.
    ASSERT_FALSE(sameDpi(threadDpi(), parentDpi)) << "the panel's context is this thread's already";
    HCURSOR cursor = nullptr;
    RECT client = {};
    bool previewInParentsContext = false;
    // Runs inside the host's loop on this thread, so threadDpi answers with the context the run
    // has set.
    scriptLoop({[&] {
                   HWND preview = FindWindowExW(parent, nullptr, saverClass, L"Preview");
                   if (!preview)
                       return false;
                   cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrW(preview, GCLP_HCURSOR));
                   GetClientRect(preview, &client);
                   previewInParentsContext = sameDpi(threadDpi(), parentDpi) && sameDpi(windowDpi(preview), parentDpi);
                   // Last, after everything is read: destroying the parent destroys the preview
                   // inside it, which ends the run.
                   DestroyWindow(parent);
                   return true;
               }},
              300);
    EXPECT_EQ(runPreview(GetModuleHandleW(nullptr), parent, platform), 0);
    stopScript();
    // The system's arrow is a shared cursor, so loading it again gives the same handle.
    EXPECT_EQ(cursor, LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(client.right, 152);
    EXPECT_EQ(client.bottom, 112);
    EXPECT_TRUE(previewInParentsContext);
    EXPECT_TRUE(sameDpi(threadDpi(), threadBefore)) << "the run left the thread in another DPI context";
}

// The version-5 common controls library refuses flags it does not know; the dialog
// must open with it all the same.
BOOL WINAPI version5CommonControls(const INITCOMMONCONTROLSEX* controls)
{
    // Refuses when a bit outside the Windows 95 classes is set: ICC_STANDARD_CLASSES, 0x4000,
    // would fail here.
    if (controls->dwSize != sizeof *controls || (controls->dwICC & ~DWORD(ICC_WIN95_CLASSES)) != 0)
        return FALSE;
    return InitCommonControlsEx(controls);
}

BOOL WINAPI refusingCommonControls(const INITCOMMONCONTROLSEX*) { return FALSE; }

TEST_F(HostModes, SettingsRunOpensWithTheOlderControlsAndFailsLoudlyWithoutADialog)
{
    platform.initCommonControls = version5CommonControls;
    scriptLoop({[] {
                    HWND dialog = FindWindowW(L"#32770", L"Zintra ScreenSaver");
                    // Posted as if Cancel were pressed. IDCANCEL is 2, the result expected from
                    // runSettings below.
                    return dialog && PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                }},
               200);
    EXPECT_EQ(runSettings(GetModuleHandleW(nullptr), nullptr, platform), 2) << "the dialog did not open";
    stopScript();

    platform.initCommonControls = refusingCommonControls;
    EXPECT_EQ(runSettings(GetModuleHandleW(nullptr), nullptr, platform), -1) << "no spin control class";

    // A module without the dialog's template: the dialog cannot be made.
    platform.initCommonControls = InitCommonControlsEx;
    EXPECT_EQ(runSettings(GetModuleHandleW(L"kernel32.dll"), nullptr, platform), -1);
    // A failed run must not leave a dialog behind either.
    EXPECT_EQ(FindWindowW(L"#32770", L"Zintra ScreenSaver"), nullptr);
}
