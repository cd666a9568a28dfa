// The saver window's procedure: creation builds everything, each tick renders one
// frame, painting shows the whole frame again, a display change builds everything
// again for the new client area, destruction releases everything at once and ends
// the message loop.
#include "win32/saver_proc_win32.h"

#include <mmsystem.h>

#include "win32/canvas_win32.h"
#include "engine/saver_setup.h"
#include "win32/default_saver_proc_win32.h"
#include "win32/settings_store_win32.h"

DWORD(WINAPI* saverSeedSource)() = timeGetTime;

// The engine half of creation, for the client area the window has now.
static int buildForClientArea(HWND window)
{
    RECT client = {};
    (void)GetClientRect(window, &client);
    if (!setUpSaver(saverSeedSource(), client.right - client.left, client.bottom - client.top))
        return 0;
    createCanvas(window);
    return 1;
}

int initSaver(HWND window)
{
    loadSettings(settings);
    if (!buildForClientArea(window))
        return 0;
    (void)SetTimer(window, frameTimerId, frameTimerPeriod, nullptr);
    return 1;
}

int rebuildSaver(HWND window)
{
    releaseCanvas(window);
    tearDownSaver();
    if (buildForClientArea(window))
        return 1;
    (void)KillTimer(window, frameTimerId);
    return 0;
}

void destroySaver(HWND window)
{
    (void)KillTimer(window, frameTimerId);
    releaseCanvas(window);
    tearDownSaver();
    PostQuitMessage(0);
}

LRESULT WINAPI SaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return initSaver(window) ? 0 : -1;
    case WM_DESTROY:
        destroySaver(window);
        return 0;
    case WM_TIMER:
        renderFrame(window);
        return 0;
    case WM_PAINT:
        // Whatever covered the window took its pixels there; a tick only sends what
        // changed, so painting sends the whole frame.
        paintWindow(window);
        return 0;
    case WM_DISPLAYCHANGE:
        return rebuildSaver(window) ? 0 : -1;
    default:
        return defaultSaverProc(window, message, wParam, lParam);
    }
}
