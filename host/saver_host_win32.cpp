// The screen-saver host: reads the mode from the command line, makes the full-screen
// or preview window or runs the settings dialog, and runs the message loop.
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "engine/saver_proc_win32.h"
#include "host/command_line.h"
#include "host/default_saver_proc_win32.h"
#include "resources/resource.h"
#include "settings/config_dialog_win32.h"

namespace {

const wchar_t saverClassName[] = L"WindowsScreenSaverClass";
constexpr int invalidRunExitCode = -1;
HWND previewParent = nullptr;

// What follows the program name, as plain ASCII; anything else cannot name a mode.
std::string argumentsAfterProgramName()
{
    const wchar_t* at = GetCommandLineW();
    if (*at == L'"') {
        ++at;
        while (*at && *at != L'"')
            ++at;
        if (*at)
            ++at;
    } else {
        while (*at && *at != L' ' && *at != L'\t')
            ++at;
    }
    std::string arguments;
    for (; *at; ++at)
        arguments += *at < 0x80 ? char(*at) : '?';
    return arguments;
}

// The host's own handling, before the engine sees each message.
LRESULT CALLBACK saverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        (void)GetCursorPos(&saverHost.cursorStart);
        break;
    case WM_TIMER:
        if (saverHost.closing)
            return 0;  // the saver is going; this tick renders nothing
        if (previewParent && !IsWindow(previewParent)) {
            (void)DestroyWindow(window);  // the preview goes with its parent
            return 0;
        }
        Sleep(0);
        break;
    default:
        break;
    }
    return SaverProc(window, message, wParam, lParam);
}

bool registerSaverClass(HINSTANCE instance)
{
    WNDCLASSW saverClass = {};
    saverClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    saverClass.lpfnWndProc = saverWindowProc;
    saverClass.hInstance = instance;
    saverClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_ZINTRA));
    saverClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    saverClass.lpszClassName = saverClassName;
    return RegisterClassW(&saverClass) != 0;
}

int runMessageLoop()
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return int(message.wParam);
}

int runFullScreen(HINSTANCE instance)
{
    saverHost.fullScreen = true;
    if (!registerSaverClass(instance))
        return invalidRunExitCode;
    // The whole virtual screen, so that no monitor stays uncovered.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    HWND window = CreateWindowExW(WS_EX_TOPMOST, saverClassName, L"Screen Saver", WS_POPUP | WS_VISIBLE, left, top,
                                  width, height, nullptr, nullptr, instance, nullptr);
    if (!window)
        return invalidRunExitCode;  // creation failed: never report success
    (void)ShowCursor(FALSE);
    (void)SetForegroundWindow(window);
    return runMessageLoop();
}

int runPreview(HINSTANCE instance, HWND parent)
{
    if (!parent || !IsWindow(parent))
        return invalidRunExitCode;
    previewParent = parent;
    if (!registerSaverClass(instance))
        return invalidRunExitCode;
    RECT area = {};
    (void)GetClientRect(parent, &area);
    HWND window = CreateWindowExW(0, saverClassName, L"Preview", WS_CHILD | WS_VISIBLE, 0, 0,
                                  area.right - area.left, area.bottom - area.top, parent, nullptr, instance,
                                  nullptr);
    if (!window)
        return invalidRunExitCode;
    return runMessageLoop();
}

int runSettings(HINSTANCE instance, HWND owner)
{
    // The dialog's spin control is a common control; its class must exist first.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    (void)InitCommonControlsEx(&controls);
    if (!dialogClassHook(instance))
        return 0;
    return int(DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_CONFIG), owner, ConfigDialog, 0));
}

HWND windowFromNumber(uint64_t number) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(number)); }

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    const std::string arguments = argumentsAfterProgramName();
    const SaverCommand command = parseSaverCommand(arguments.c_str());
    switch (command.mode) {
    case SaverMode::FullScreen:
        return runFullScreen(instance);
    case SaverMode::Preview:
        return runPreview(instance, windowFromNumber(command.window));
    case SaverMode::Settings: {
        HWND owner = windowFromNumber(command.window);
        return runSettings(instance, owner && IsWindow(owner) ? owner : GetForegroundWindow());
    }
    case SaverMode::SettingsNoOwner:
        return runSettings(instance, nullptr);
    case SaverMode::Password:
        return 0;  // NT-family Windows keeps the password itself: nothing to change
    case SaverMode::Invalid:
    default:
        return invalidRunExitCode;
    }
}
