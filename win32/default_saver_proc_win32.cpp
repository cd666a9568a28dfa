// The host's default procedure for the saver window: in full screen it hides the
// cursor and closes the saver on any user input, loss of activation, suspend or
// resume; a preview never closes on input.
#include "win32/default_saver_proc_win32.h"

#include "win32/saver_proc_win32.h"

namespace {

// Where the cursor stands, in the virtual screen's device pixels, as the session's
// pointer; a read that fails tells nothing.
bool cursorEndsRun(RunningSaver& saver)
{
    POINT now;
    return saver.platform->readCursor(&now) &&
           noteUserInput(saver.session, UserInput::pointerAt, double(now.x), double(now.y));
}

bool isModifier(WPARAM key)
{
    switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
        return true;
    default:
        return false;
    }
}

}  // namespace

void takeCursorBaseline(RunningSaver& saver) { (void)cursorEndsRun(saver); }

static LRESULT closeSaver(SaverHost& host, HWND window)
{
    if (!host.closing) {
        host.closing = true;
        (void)DestroyWindow(window);
    }
    return 0;
}

LRESULT WINAPI defaultSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        (void)SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    RunningSaver* saver = runningSaverOf(window);
    if (saver && saver->host.fullScreen) {
        SaverSession& session = saver->session;
        SaverHost& host = saver->host;
        switch (message) {
        case WM_SETCURSOR:
            SetCursor(nullptr);
            return TRUE;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (noteUserInput(session, isModifier(wParam) ? UserInput::modifierKey : UserInput::key))
                return closeSaver(host, window);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
            if (noteUserInput(session, UserInput::button))
                return closeSaver(host, window);
            return 0;
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE:
            if (cursorEndsRun(*saver))
                return closeSaver(host, window);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE && noteUserInput(session, UserInput::focusLost))
                return closeSaver(host, window);
            break;
        case WM_ACTIVATEAPP:
            if (!wParam && noteUserInput(session, UserInput::focusLost))
                return closeSaver(host, window);
            break;
        case WM_NCACTIVATE:
            if (!wParam && noteUserInput(session, UserInput::focusLost)) {
                (void)closeSaver(host, window);
                return TRUE;  // let the activation move on
            }
            break;
        case WM_POWERBROADCAST:
            // Suspend and resume: whoever comes back to the machine should not find
            // the saver still running from before.
            if (wParam == PBT_APMSUSPEND || wParam == PBT_APMRESUMESUSPEND || wParam == PBT_APMRESUMEAUTOMATIC ||
                wParam == PBT_APMRESUMECRITICAL) {
                (void)closeSaver(host, window);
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
