// The saver's host run full screen with a fixed seed, stepped to known tick counts so
// that a screenshot of the dummy display can be compared with zintra-render --monitors:
//   saver_driver SEED RUN_TICKS TICKS STATE_DIR
// The frame timer runs for RUN_TICKS ticks (the harness watches the gaps meanwhile);
// then it is stopped and the run brought to exactly TICKS, and STATE_DIR\ready-0 says
// so. After each display change the saver builds its instances again from the seed, and
// change n steps them TICKS + 37 n times (a count of its own, so that a screen left as
// it was cannot pass for one built again): ready-1, ready-2, ..., each holding its tick
// count. A file STATE_DIR\quit makes
// it press a key; the run's exit code goes to STATE_DIR\exit and is the driver's own.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "win32/default_saver_proc_win32.h"
#include "win32/saver_host_win32.h"
#include "win32/saver_proc_win32.h"

namespace {

DWORD seed = 0;
int runTicks = 0;
int ticks = 0;
std::wstring stateDir;

int ticksTaken = 0;      // frame ticks the loop took from the queue
int displayChanges = 0;  // WM_DISPLAYCHANGE messages the saver window was sent
int changesServed = 0;
int phase = 0;           // 0 running on its timer, 1 stepped by hand

DWORD WINAPI fixedSeed() { return seed; }

LRESULT CALLBACK countTicks(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && message->message == WM_TIMER && message->hwnd &&
        message->wParam == frameTimerId)
        ++ticksTaken;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Every top-level window of the thread gets the message (Wine's own hidden ones too):
// only the saver's counts.
LRESULT CALLBACK countDisplayChanges(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_DISPLAYCHANGE &&
        call->hwnd == FindWindowW(L"WindowsScreenSaverClass", L"Screen Saver"))
        ++displayChanges;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void writeState(const std::wstring& name, const std::string& text)
{
    const std::wstring path = stateDir + L"\\" + name;
    const std::wstring partial = path + L".part";
    FILE* file = _wfopen(partial.c_str(), L"wb");
    if (!file)
        return;
    std::fputs(text.c_str(), file);
    std::fclose(file);
    (void)MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void stepTo(HWND window, int from, int to)
{
    for (int tick = from; tick < to; ++tick)
        SendMessageW(window, WM_TIMER, frameTimerId, 0);
}

void CALLBACK drive(HWND, UINT, UINT_PTR, DWORD)
{
    HWND window = FindWindowW(L"WindowsScreenSaverClass", L"Screen Saver");
    if (!window)
        return;
    if (GetFileAttributesW((stateDir + L"\\quit").c_str()) != INVALID_FILE_ATTRIBUTES) {
        (void)PostMessageW(window, WM_KEYDOWN, VK_SPACE, 0);
        return;
    }
    if (phase == 0) {
        if (ticksTaken < runTicks)
            return;
        KillTimer(window, frameTimerId);  // also drops a tick already queued
        stepTo(window, ticksTaken, ticks);
        phase = 1;
        writeState(L"ready-0", std::to_string(ticks) + "\n");
        return;
    }
    if (displayChanges > changesServed) {
        // The instances were made again for the new screens: from tick 0.
        changesServed = displayChanges;
        const int total = ticks + 37 * changesServed;
        stepTo(window, 0, total);
        writeState(L"ready-" + std::to_wstring(changesServed), std::to_string(total) + "\n");
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: saver_driver SEED RUN_TICKS TICKS STATE_DIR\n");
        return 2;
    }
    seed = DWORD(std::wcstoul(argv[1], nullptr, 10));
    runTicks = int(std::wcstol(argv[2], nullptr, 10));
    ticks = int(std::wcstol(argv[3], nullptr, 10));
    stateDir = argv[4];
    if (ticks < runTicks)
        return 2;
    SaverPlatform platform = systemPlatform;
    platform.now = fixedSeed;
    HHOOK tickHook = SetWindowsHookExW(WH_GETMESSAGE, countTicks, nullptr, GetCurrentThreadId());
    HHOOK changeHook = SetWindowsHookExW(WH_CALLWNDPROC, countDisplayChanges, nullptr, GetCurrentThreadId());
    (void)SetTimer(nullptr, 0, 20, drive);
    const int exitCode = runFullScreen(GetModuleHandleW(nullptr), platform);
    UnhookWindowsHookEx(tickHook);
    UnhookWindowsHookEx(changeHook);
    writeState(L"exit", std::to_string(exitCode) + "\n");
    return exitCode;
}
