// The whole-process check's display-off run: the real full-screen host, told shortly
// after it starts that the display went to sleep, as Windows tells it; Wine never does.
// It then runs until it is killed. A notice the saver did not take ends the run with 2,
// so the check reports it instead of measuring a saver that is still drawing.
#include <windows.h>

#include <cstring>

#include "win32/saver_host_win32.h"
#include "win32/saver_proc_win32.h"

namespace {

constexpr DWORD displayOffState = 0;
// Long enough for the first ticks to have shown frames, short of the first sample.
constexpr UINT noticeDelay = 500;
constexpr int noticeNotTaken = 2;

bool failedNotice = false;

void CALLBACK sendDisplayOff(HWND, UINT, UINT_PTR timer, DWORD)
{
    (void)KillTimer(nullptr, timer);
    HWND window = FindWindowW(L"WindowsScreenSaverClass", L"Screen Saver");
    if (!window) {
        failedNotice = true;
        PostQuitMessage(noticeNotTaken);
        return;
    }
    // The setting's data follows its header: room for the one DWORD it carries.
    alignas(POWERBROADCAST_SETTING) unsigned char notice[sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD)] = {};
    auto& setting = *reinterpret_cast<POWERBROADCAST_SETTING*>(notice);
    const RunningSaver& saver = *runningSaverOf(window);
    setting.PowerSetting = saver.displayStateSetting;  // the session's or the console's, as registered
    setting.DataLength = sizeof(DWORD);
    std::memcpy(setting.Data, &displayOffState, sizeof displayOffState);
    (void)SendMessageW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&setting));
    if (!(saver.session.unseen & displayOff)) {
        failedNotice = true;
        (void)DestroyWindow(window);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // A thread timer of this thread: the host's message loop dispatches it.
    if (!SetTimer(nullptr, 0, noticeDelay, sendDisplayOff))
        return noticeNotTaken;
    const int exitCode = runFullScreen(instance, systemPlatform);
    return failedNotice ? noticeNotTaken : exitCode;
}
