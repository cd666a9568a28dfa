// The screen-saver host's modes: the full-screen or preview window with its message
// loop, and the settings dialog's modal run.
#include "win32/saver_host_win32.h"

#include <memory>
#include <new>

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

void coverVirtualScreen(const RunningSaver& saver, HWND window)
{
    const RECT screen = saver.platform->measureVirtualScreen();
    (void)SetWindowPos(window, HWND_TOPMOST, screen.left, screen.top, screen.right - screen.left,
                       screen.bottom - screen.top, SWP_NOACTIVATE);
}

// A rebuild that fails ends the run as a failed creation does.
void endFailedRebuild(RunningSaver& saver, HWND window)
{
    saver.host.failed = true;
    saver.host.closing = true;
    (void)DestroyWindow(window);
}

// The displays changed: cover the new virtual screen and build the canvas again for it.
LRESULT followDisplayChange(RunningSaver& saver, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    coverVirtualScreen(saver, window);
    if (SaverProc(window, message, wParam, lParam) != 0)
        endFailedRebuild(saver, window);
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
void endOrphanedPreview(RunningSaver& saver, HWND window)
{
    if (saver.host.destroyed)
        return;  // the loop is ending already
    if (IsWindow(window)) {
        (void)DestroyWindow(window);
    } else {
        saver.host.destroyed = true;
        destroySaver(saver, window);
    }
}

// A preview follows its parent: gone, it ends; not shown (hidden, or minimised to
// nothing), it rests; resized, it takes the new client area and builds its canvas
// again as for a display change.
void followPreviewParent(RunningSaver& saver, HWND window)
{
    const HWND parent = saver.host.previewParent;
    if (!IsWindow(parent)) {
        endOrphanedPreview(saver, window);
        return;
    }
    if (saver.host.destroyed || !IsWindow(window))
        return;
    RECT parentArea = {};
    (void)GetClientRect(parent, &parentArea);
    const bool empty = parentArea.right <= 0 || parentArea.bottom <= 0;
    restPreview(window, empty || !IsWindowVisible(parent));
    if (empty)
        return;
    RECT own = {};
    (void)GetClientRect(window, &own);
    if (own.right == parentArea.right && own.bottom == parentArea.bottom)
        return;
    (void)SetWindowPos(window, nullptr, 0, 0, parentArea.right, parentArea.bottom,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    if (!rebuildSaver(window))
        endFailedRebuild(saver, window);
}

int runMessageLoop(RunningSaver& saver, HWND window)
{
    const UINT_PTR parentCheck = saver.host.previewParent ? SetTimer(nullptr, 0, parentCheckPeriod, nullptr) : 0;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (parentCheck && !message.hwnd && message.message == WM_TIMER && message.wParam == parentCheck) {
            followPreviewParent(saver, window);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (parentCheck)
        (void)KillTimer(nullptr, parentCheck);
    return int(message.wParam);
}

// A run's record: on the heap, since its instances are too large for a stack.
std::unique_ptr<RunningSaver> newRunningSaver(const SaverPlatform& platform, HWND previewParent)
{
    std::unique_ptr<RunningSaver> saver(new (std::nothrow) RunningSaver{});
    if (saver) {
        saver->platform = &platform;
        saver->host.fullScreen = !previewParent;
        saver->host.previewParent = previewParent;
    }
    return saver;
}

// A loop ended by another's quit message leaves the window behind: it goes without
// its record, which goes with this run.
void dropLeftWindow(RunningSaver& saver, HWND window)
{
    if (!IsWindow(window) || saver.host.destroyed)
        return;
    (void)SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    releaseRun(saver, window);
    (void)DestroyWindow(window);
}

// Makes the saver window with its record and runs its loop.
int runSaverWindow(HINSTANCE instance, DWORD exStyle, DWORD style, const wchar_t* title, RECT area,
                   RunningSaver& saver)
{
    if (!registerSaverClass(instance))
        return invalidRunExitCode;
    HWND window = CreateWindowExW(exStyle, saverClassName, title, style, area.left, area.top, area.right - area.left,
                                  area.bottom - area.top, saver.host.previewParent, nullptr, instance, &saver);
    int exitCode = invalidRunExitCode;  // creation failed: never report success
    if (window) {
        if (saver.host.fullScreen) {
            (void)ShowCursor(FALSE);
            (void)SetForegroundWindow(window);
        }
        exitCode = runMessageLoop(saver, window);
        dropLeftWindow(saver, window);
        if (saver.host.fullScreen)
            (void)ShowCursor(TRUE);
        if (saver.host.failed)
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

LRESULT CALLBACK saverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    RunningSaver* saver = runningSaverOf(window);
    if (!saver)
        return SaverProc(window, message, wParam, lParam);  // the record comes with WM_NCCREATE
    switch (message) {
    case WM_CREATE: {
        const LRESULT created = SaverProc(window, message, wParam, lParam);
        if (created == 0)
            takeCursorBaseline(*saver);
        return created;
    }
    case WM_DESTROY:
        saver->host.destroyed = true;
        break;
    case WM_TIMER:
        if (saver->host.closing)
            return 0;  // the saver is going; this tick renders nothing
        Sleep(0);
        break;
    case WM_DISPLAYCHANGE:
        if (saver->host.fullScreen)
            return followDisplayChange(*saver, window, message, wParam, lParam);
        return DefWindowProcW(window, message, wParam, lParam);  // a preview keeps its parent's size
    default:
        break;
    }
    return SaverProc(window, message, wParam, lParam);
}

int runFullScreen(HINSTANCE instance, const SaverPlatform& platform)
{
    const std::unique_ptr<RunningSaver> saver = newRunningSaver(platform, nullptr);
    if (!saver)
        return invalidRunExitCode;
    // The whole virtual screen, so that no monitor stays uncovered.
    return runSaverWindow(instance, WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, L"Screen Saver",
                          platform.measureVirtualScreen(), *saver);
}

int runPreview(HINSTANCE instance, HWND parent, const SaverPlatform& platform)
{
    if (!parent || !IsWindow(parent))
        return invalidRunExitCode;
    const std::unique_ptr<RunningSaver> saver = newRunningSaver(platform, parent);
    if (!saver)
        return invalidRunExitCode;
    const DpiContext previous = takeParentDpiContext(parent);
    RECT area = {};
    (void)GetClientRect(parent, &area);
    const int exitCode = runSaverWindow(instance, 0, WS_CHILD | WS_VISIBLE, L"Preview", area, *saver);
    restoreDpiContext(previous);
    return exitCode;
}

int runSettings(HINSTANCE instance, HWND owner, const SaverPlatform& platform)
{
    // The dialog's spin control is a common control; its class must exist first. The
    // version-5 library, which Windows loads without a version-6 manifest, refuses the
    // flags it does not know, so only the up-down class is asked for.
    const INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_UPDOWN_CLASS};
    if (!platform.initCommonControls(&controls) || !dialogClassHook(instance))
        return invalidRunExitCode;
    const DLGTEMPLATE* dialog = configDialogTemplate(instance, dialogLanguage());
    if (!dialog)
        return invalidRunExitCode;
    return int(DialogBoxIndirectParamW(instance, dialog, owner, ConfigDialog, 0));
}
