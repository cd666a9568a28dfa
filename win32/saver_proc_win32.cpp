// The saver window's procedure: creation builds everything, each tick renders one
// frame, painting shows the whole frame again, a display change builds everything
// again for the new client area, destruction releases everything at once and ends
// the message loop.
#include "win32/saver_proc_win32.h"

#include <mmsystem.h>

#include "win32/default_saver_proc_win32.h"
#include "win32/settings_store_win32.h"

RunningSaver runningSaver;
DWORD(WINAPI* saverSeedSource)() = timeGetTime;

// Releases the instance and the sheet; harmless when nothing was made.
static void releaseEverything(HWND window)
{
    releaseCanvas(runningSaver.gdi, window);
    releaseSaver(runningSaver.saver);
    releaseSheet(runningSaver.sheet);
}

// The engine half of creation, for the client area the window has now.
static int buildForClientArea(HWND window)
{
    RECT client = {};
    (void)GetClientRect(window, &client);
    RunningSaver& w = runningSaver;
    if ((!w.sheet.pixels && !unpackSheet(w.sheet)) ||
        !makeSaver(w.saver, w.sheet, w.settings, saverSeedSource(), client.right - client.left,
                   client.bottom - client.top)) {
        releaseEverything(window);
        return 0;
    }
    createCanvas(w.gdi, w.saver, window);
    return 1;
}

int initSaver(HWND window)
{
    loadSettings(runningSaver.settings);
    if (!buildForClientArea(window))
        return 0;
    (void)SetTimer(window, frameTimerId, frameTimerPeriod, nullptr);
    return 1;
}

int rebuildSaver(HWND window)
{
    releaseCanvas(runningSaver.gdi, window);
    releaseSaver(runningSaver.saver);
    if (buildForClientArea(window))
        return 1;
    (void)KillTimer(window, frameTimerId);
    return 0;
}

void destroySaver(HWND window)
{
    (void)KillTimer(window, frameTimerId);
    releaseEverything(window);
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
        renderFrame(runningSaver.gdi, runningSaver.saver, window);
        return 0;
    case WM_PAINT:
        // Whatever covered the window took its pixels there; a tick only sends what
        // changed, so painting sends the whole frame.
        paintWindow(runningSaver.gdi, runningSaver.saver, window);
        return 0;
    case WM_DISPLAYCHANGE:
        return rebuildSaver(window) ? 0 : -1;
    default:
        return defaultSaverProc(window, message, wParam, lParam);
    }
}
