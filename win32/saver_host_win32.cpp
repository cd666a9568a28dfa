// The screen-saver host's modes: the full-screen or preview window with its message
// loop, and the settings dialog's modal run.
#include "win32/saver_host_win32.h"

#include "win32/saver_proc_win32.h"
#include "win32/default_saver_proc_win32.h"
#include "win32/resources/resource.h"
#include "win32/config_dialog_win32.h"
#include "win32/dialog_resources_win32.h"

namespace {

const wchar_t saverClassName[] = L"WindowsScreenSaverClass";
// How often a preview looks at its parent, on a timer of the thread rather than of
// the preview's window: when the parent's process is killed, the preview's window goes
// down with the parent without a message, and a window's timer with it.
constexpr UINT parentCheckPeriod = 200;
HWND previewParent = nullptr;

RECT systemVirtualScreen()
{
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return RECT{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

void coverVirtualScreen(HWND window)
{
    const RECT screen = measureVirtualScreen();
    (void)SetWindowPos(window, HWND_TOPMOST, screen.left, screen.top, screen.right - screen.left,
                       screen.bottom - screen.top, SWP_NOACTIVATE);
}

// A rebuild that fails ends the run as a failed creation does.
void endFailedRebuild(HWND window)
{
    saverHost.failed = true;
    saverHost.closing = true;
    (void)DestroyWindow(window);
}

// The displays changed: cover the new virtual screen and build the canvas again for it.
LRESULT followDisplayChange(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    coverVirtualScreen(window);
    if (SaverProc(window, message, wParam, lParam) != 0)
        endFailedRebuild(window);
    return 0;
}

bool registerSaverClass(HINSTANCE instance)
{
    WNDCLASSW saverClass = {};
    saverClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    saverClass.lpfnWndProc = saverWindowProc;
    saverClass.hInstance = instance;
    saverClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_ZINTRA));
    // Full screen hides it; over a preview the pointer shows as the arrow.
    saverClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    saverClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    saverClass.lpszClassName = saverClassName;
    return RegisterClassW(&saverClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// A preview whose parent is gone ends as a closed saver does. Its window is destroyed
// when it still exists; when it went with the parent, the engine is told directly, so
// that it releases everything and ends the loop.
void endOrphanedPreview(HWND window)
{
    if (saverHost.destroyed)
        return;  // the loop is ending already
    if (IsWindow(window)) {
        (void)DestroyWindow(window);
    } else {
        saverHost.destroyed = true;
        (void)SaverProc(window, WM_DESTROY, 0, 0);
    }
}

// A preview follows its parent: gone, it ends; not shown (hidden, or minimised to
// nothing), it rests; resized, it takes the new client area and builds its canvas
// again as for a display change.
void followPreviewParent(HWND window)
{
    if (!IsWindow(previewParent)) {
        endOrphanedPreview(window);
        return;
    }
    if (saverHost.destroyed || !IsWindow(window))
        return;
    RECT parentArea = {};
    (void)GetClientRect(previewParent, &parentArea);
    const bool empty = parentArea.right <= 0 || parentArea.bottom <= 0;
    restPreview(window, empty || !IsWindowVisible(previewParent));
    if (empty)
        return;
    RECT own = {};
    (void)GetClientRect(window, &own);
    if (own.right == parentArea.right && own.bottom == parentArea.bottom)
        return;
    (void)SetWindowPos(window, nullptr, 0, 0, parentArea.right, parentArea.bottom,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    if (!rebuildSaver(window))
        endFailedRebuild(window);
}

int runMessageLoop(HWND window)
{
    const UINT_PTR parentCheck = previewParent ? SetTimer(nullptr, 0, parentCheckPeriod, nullptr) : 0;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (parentCheck && !message.hwnd && message.message == WM_TIMER && message.wParam == parentCheck) {
            followPreviewParent(window);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (parentCheck)
        (void)KillTimer(nullptr, parentCheck);
    return int(message.wParam);
}

// Makes the saver window and runs its loop.
int runSaverWindow(HINSTANCE instance, DWORD exStyle, DWORD style, const wchar_t* title, RECT area, HWND parent)
{
    if (!registerSaverClass(instance))
        return invalidRunExitCode;
    HWND window = CreateWindowExW(exStyle, saverClassName, title, style, area.left, area.top, area.right - area.left,
                                  area.bottom - area.top, parent, nullptr, instance, nullptr);
    int exitCode = invalidRunExitCode;  // creation failed: never report success
    if (window) {
        if (saverHost.fullScreen) {
            (void)ShowCursor(FALSE);
            (void)SetForegroundWindow(window);
        }
        exitCode = runMessageLoop(window);
        if (saverHost.fullScreen)
            (void)ShowCursor(TRUE);
        if (saverHost.failed)
            exitCode = invalidRunExitCode;
    }
    return exitCode;
}

// The preview's window takes its parent's DPI awareness, so that on mixed-DPI systems
// it measures and fills the panel's window in the panel's own units. Looked up at run
// time: older systems have neither function and keep the process's awareness.
using DpiContext = HANDLE;
using GetWindowDpiContext = DpiContext(WINAPI*)(HWND);
using SetThreadDpiContext = DpiContext(WINAPI*)(DpiContext);

SetThreadDpiContext threadDpiSetter()
{
    HMODULE user = GetModuleHandleW(L"user32.dll");
    return user ? reinterpret_cast<SetThreadDpiContext>(
                      reinterpret_cast<void*>(GetProcAddress(user, "SetThreadDpiAwarenessContext")))
                : nullptr;
}

// Answers the thread's previous context, or null when nothing was changed.
DpiContext takeParentDpiContext(HWND parent)
{
    HMODULE user = GetModuleHandleW(L"user32.dll");
    const auto windowContext = user ? reinterpret_cast<GetWindowDpiContext>(reinterpret_cast<void*>(
                                          GetProcAddress(user, "GetWindowDpiAwarenessContext")))
                                    : nullptr;
    const SetThreadDpiContext setThreadContext = threadDpiSetter();
    if (!windowContext || !setThreadContext)
        return nullptr;
    const DpiContext parentContext = windowContext(parent);
    return parentContext ? setThreadContext(parentContext) : nullptr;
}

void restoreDpiContext(DpiContext previous)
{
    if (previous)
        (void)threadDpiSetter()(previous);
}

}  // namespace

RECT (*measureVirtualScreen)() = systemVirtualScreen;
BOOL(WINAPI* initCommonControls)(const INITCOMMONCONTROLSEX*) = InitCommonControlsEx;

LRESULT CALLBACK saverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const LRESULT created = SaverProc(window, message, wParam, lParam);
        if (created == 0)
            takeCursorBaseline();
        return created;
    }
    case WM_DESTROY:
        saverHost.destroyed = true;
        break;
    case WM_TIMER:
        if (saverHost.closing)
            return 0;  // the saver is going; this tick renders nothing
        Sleep(0);
        break;
    case WM_DISPLAYCHANGE:
        if (saverHost.fullScreen)
            return followDisplayChange(window, message, wParam, lParam);
        return DefWindowProcW(window, message, wParam, lParam);  // a preview keeps its parent's size
    default:
        break;
    }
    return SaverProc(window, message, wParam, lParam);
}

int runFullScreen(HINSTANCE instance)
{
    saverHost = SaverHost{};
    saverHost.fullScreen = true;
    previewParent = nullptr;
    // The whole virtual screen, so that no monitor stays uncovered.
    return runSaverWindow(instance, WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, L"Screen Saver", measureVirtualScreen(),
                          nullptr);
}

int runPreview(HINSTANCE instance, HWND parent)
{
    if (!parent || !IsWindow(parent))
        return invalidRunExitCode;
    saverHost = SaverHost{};
    previewParent = parent;
    const DpiContext previous = takeParentDpiContext(parent);
    RECT area = {};
    (void)GetClientRect(parent, &area);
    const int exitCode = runSaverWindow(instance, 0, WS_CHILD | WS_VISIBLE, L"Preview", area, parent);
    restoreDpiContext(previous);
    previewParent = nullptr;
    return exitCode;
}

int runSettings(HINSTANCE instance, HWND owner)
{
    // The dialog's spin control is a common control; its class must exist first. The
    // version-5 library, which Windows loads without a version-6 manifest, refuses the
    // flags it does not know, so only the up-down class is asked for.
    const INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_UPDOWN_CLASS};
    if (!initCommonControls(&controls) || !dialogClassHook(instance))
        return invalidRunExitCode;
    const DLGTEMPLATE* dialog = configDialogTemplate(instance, dialogLanguage());
    if (!dialog)
        return invalidRunExitCode;
    return int(DialogBoxIndirectParamW(instance, dialog, owner, ConfigDialog, 0));
}
