// The host's default procedure for the saver window: in full screen it hides the
// cursor and closes the saver on any user input, loss of activation, suspend or
// resume; a preview never closes on input.
#include "win32/default_saver_proc_win32.h"

#include <cstdlib>

SaverHost saverHost = {};
BOOL(WINAPI* readCursorPosition)(POINT*) = GetCursorPos;

void takeCursorBaseline()
{
    POINT now;
    saverHost.cursorKnown = readCursorPosition(&now) != 0;
    if (saverHost.cursorKnown)
        saverHost.cursorStart = now;
}

static bool cursorMovedAway()
{
    POINT now;
    if (!readCursorPosition(&now))
        return false;
    if (!saverHost.cursorKnown) {
        saverHost.cursorStart = now;
        saverHost.cursorKnown = true;
        return false;
    }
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
        case WM_NCACTIVATE:
            if (!wParam) {
                (void)closeSaver(window);
                return TRUE;  // let the activation move on
            }
            break;
        case WM_POWERBROADCAST:
            // Suspend and resume: whoever comes back to the machine should not find
            // the saver still running from before.
            if (wParam == PBT_APMSUSPEND || wParam == PBT_APMRESUMESUSPEND || wParam == PBT_APMRESUMEAUTOMATIC ||
                wParam == PBT_APMRESUMECRITICAL) {
                (void)closeSaver(window);
                return TRUE;
            }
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
