// The host's default procedure for the saver window: in full screen it hides the
// cursor and closes the saver on any user input; a preview never closes on input.
#include "host/default_saver_proc_win32.h"

#include <cstdlib>

SaverHost saverHost = {};

static bool cursorMovedAway()
{
    POINT now;
    if (!GetCursorPos(&now))
        return false;
    return std::abs(now.x - saverHost.cursorStart.x) + std::abs(now.y - saverHost.cursorStart.y) >
           cursorMoveTolerance;
}

static LRESULT closeSaver(HWND window)
{
    if (!saverHost.closing) {
        saverHost.closing = true;
        (void)DestroyWindow(window);
    }
    return 0;
}

LRESULT WINAPI defaultSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (saverHost.fullScreen) {
        switch (message) {
        case WM_SETCURSOR:
            SetCursor(nullptr);
            return TRUE;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
            return closeSaver(window);
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE:
            if (cursorMovedAway())
                return closeSaver(window);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE)
                return closeSaver(window);
            break;
        case WM_ACTIVATEAPP:
            if (!wParam)
                return closeSaver(window);
            break;
        case WM_SYSCOMMAND:
            // A running saver must not be started again or moved by the system menu.
            if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MOVE ||
                (wParam & 0xFFF0) == SC_SIZE || (wParam & 0xFFF0) == SC_KEYMENU)
                return 0;
            break;
        default:
            break;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
