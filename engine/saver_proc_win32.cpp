// The saver window's procedure: creation builds everything, each tick renders one
// frame, destruction releases everything at once and ends the message loop.
#include "engine/saver_proc_win32.h"

#include <mmsystem.h>

#include "engine/canvas_win32.h"
#include "engine/saver_setup.h"
#include "host/default_saver_proc_win32.h"
#include "settings/settings_store.h"

int initSaver(HWND window)
{
    loadSettings();
    RECT client = {};
    (void)GetClientRect(window, &client);
    if (!setUpSaver(timeGetTime(), client.right - client.left, client.bottom - client.top))
        return 0;
    createCanvas(window);
    (void)SetTimer(window, frameTimerId, frameTimerPeriod, nullptr);
    return 1;
}

void destroySaver(HWND window)
{
    (void)KillTimer(window, frameTimerId);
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
    default:
        return defaultSaverProc(window, message, wParam, lParam);
    }
}
