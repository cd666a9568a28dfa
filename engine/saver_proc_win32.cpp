// The saver window's procedure: creation builds everything, each tick renders one
// frame, destruction releases everything at once and ends the message loop.
#include "engine/saver_proc_win32.h"

#include <mmsystem.h>

#include "assets/picture_sheet.h"
#include "engine/actors.h"
#include "engine/canvas.h"
#include "engine/canvas_win32.h"
#include "engine/random_source.h"
#include "engine/scratch_heap.h"
#include "host/default_saver_proc_win32.h"
#include "settings/settings_store.h"

int initSaver(HWND window)
{
    seedRandom(timeGetTime());
    (void)createScratchHeap();  // a failure shows as a missing block below
    sizeCanvas(window);
    loadSettings();
    // Every tick relies on every buffer, so a missing one fails the creation
    // rather than the first frame.
    int ok = createCanvas(window) && unpackSheet();
    if (ok)
        (void)SetTimer(window, frameTimerId, frameTimerPeriod, nullptr);
    ok = ok && initActors() && paintBackground();
    if (!ok) {
        (void)KillTimer(window, frameTimerId);
        destroyScratchHeap();
    }
    return ok;
}

void destroySaver(HWND window)
{
    (void)KillTimer(window, frameTimerId);
    destroyScratchHeap();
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
