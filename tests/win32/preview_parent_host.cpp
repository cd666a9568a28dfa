// Stands in for the display settings panel: makes a window, starts the saver's preview
// inside it and, once the test posts WM_APP to the window, lets the window go in the
// way the command line names, so that the test can see whether the preview follows:
//   preview_parent_host SAVER killed    nothing: the test kills this process
//   preview_parent_host SAVER exit      ends the process, leaving the window to the system
//   preview_parent_host SAVER destroy   destroys the window, then waits to be killed
// The window's title is "preview parent <process id>", so the test can find it.
#include <windows.h>

#include <string>

namespace {

HWND makeParent()
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ZintraPreviewHostParent";
    if (!RegisterClassW(&windowClass))
        return nullptr;
    const std::wstring title = L"preview parent " + std::to_wstring(GetCurrentProcessId());
    return CreateWindowExW(0, windowClass.lpszClassName, title.c_str(), WS_POPUP | WS_VISIBLE, 200, 150, 152, 112,
                           nullptr, nullptr, windowClass.hInstance, nullptr);
}

// Dispatches messages until the preview is a child of the window, or a while has passed.
bool waitForPreview(HWND parent)
{
    for (int round = 0; round < 500; ++round) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        if (FindWindowExW(parent, nullptr, L"WindowsScreenSaverClass", nullptr))
            return true;
        Sleep(20);
    }
    return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3)
        return 2;
    const std::wstring how = argv[2];
    HWND parent = makeParent();
    if (!parent)
        return 3;
    std::wstring commandLine =
        L"\"" + std::wstring(argv[1]) + L"\" /p " + std::to_wstring(reinterpret_cast<uintptr_t>(parent));
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION saver = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &saver))
        return 4;
    CloseHandle(saver.hThread);
    CloseHandle(saver.hProcess);
    if (!waitForPreview(parent))
        return 5;
    for (;;) {
        MSG message;
        if (GetMessageW(&message, nullptr, 0, 0) <= 0)
            return 0;
        if (message.message == WM_APP && how == L"exit")
            ExitProcess(0);
        if (message.message == WM_APP && how == L"destroy")
            DestroyWindow(parent);
        DispatchMessageW(&message);
    }
}
