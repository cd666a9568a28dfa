// The saver window's procedure: creation builds an engine instance for each monitor
// (or one for the client area), each tick renders one frame of each, painting shows
// the whole frames again, a display change builds everything again for the new
// screens, the display going to sleep stops the ticks until it wakes, and destruction
// releases everything at once and ends the message loop.
#include "win32/saver_proc_win32.h"

#include <mmsystem.h>

#include <cstring>

#include "engine/monitor_seed.h"
#include "win32/default_saver_proc_win32.h"
#include "win32/settings_store_win32.h"

RunningSaver runningSaver;
DWORD(WINAPI* saverSeedSource)() = timeGetTime;

namespace {

// {6FE69556-704A-47A0-8F24-C28D936FDA47}: the console display's on, off or dimmed.
constexpr GUID consoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
constexpr DWORD displayOffState = 0;
constexpr DWORD displayOnState = 1;

// Releases every instance; the sheet stays for a rebuild.
void releaseInstances(HWND window)
{
    for (int32_t i = 0; i < runningSaver.shownCount; ++i) {
        releaseCanvas(runningSaver.shown[i].gdi, window);
        releaseSaver(runningSaver.shown[i].saver);
    }
    runningSaver.shownCount = 0;
}

void releaseEverything(HWND window)
{
    releaseInstances(window);
    releaseSheet(runningSaver.sheet);
}

// Where the instances go, in client coordinates: each monitor inside the window when
// the window covers several, else the whole client area at the one monitor's scale.
int placeInstances(HWND window, RECT* areas, int32_t* scales)
{
    RECT client = {};
    (void)GetClientRect(window, &client);
    MonitorArea monitors[maxMonitors];
    const int listed = saverHost.fullScreen ? listMonitors(monitors, maxMonitors) : 0;
    if (listed <= 1) {
        areas[0] = client;
        scales[0] = listed == 1 ? monitors[0].scale : 1;
        return 1;
    }
    POINT origin = {0, 0};
    (void)ClientToScreen(window, &origin);
    int count = 0;
    for (int k = 0; k < listed; ++k) {
        RECT area = monitors[k].rect;
        (void)OffsetRect(&area, -origin.x, -origin.y);
        RECT inside = {};
        // A monitor the window does not reach shows nothing of the saver.
        if (!IntersectRect(&inside, &area, &client) || !EqualRect(&inside, &area))
            continue;
        areas[count] = area;
        scales[count] = monitors[k].scale;
        ++count;
    }
    if (count == 0) {
        areas[0] = client;
        scales[0] = 1;
        return 1;
    }
    return count;
}

// The engine half of creation, for the screens the window covers now.
int buildForClientArea(HWND window)
{
    RunningSaver& r = runningSaver;
    RECT areas[maxMonitors];
    int32_t scales[maxMonitors];
    const int count = placeInstances(window, areas, scales);
    if (!r.sheet.pixels && !unpackSheet(r.sheet)) {
        releaseEverything(window);
        return 0;
    }
    const uint32_t seed = saverSeedSource();
    for (int i = 0; i < count; ++i) {
        const int32_t s = scales[i];
        const int32_t width = areas[i].right - areas[i].left, height = areas[i].bottom - areas[i].top;
        ShownSaver& shown = r.shown[i];
        if (!makeSaver(shown.saver, r.sheet, r.settings, monitorSeed(seed, i), (width + s - 1) / s,
                       (height + s - 1) / s)) {
            releaseEverything(window);
            return 0;
        }
        r.shownCount = i + 1;
        createCanvas(shown.gdi, shown.saver, window, areas[i], s);
    }
    return 1;
}

using RegisterNotice = HANDLE(WINAPI*)(HANDLE, const GUID*, DWORD);
using UnregisterNotice = BOOL(WINAPI*)(HANDLE);

FARPROC user32Function(const char* name)
{
    HMODULE user = GetModuleHandleW(L"user32.dll");
    return user ? GetProcAddress(user, name) : nullptr;
}

// Asks to be told when the display sleeps and wakes; systems before Windows 8 never tell.
void registerDisplayState(HWND window)
{
    const auto registerNotice = reinterpret_cast<RegisterNotice>(
        reinterpret_cast<void*>(user32Function("RegisterPowerSettingNotification")));
    runningSaver.displayStateNotice =
        registerNotice ? registerNotice(window, &consoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE) : nullptr;
}

void unregisterDisplayState()
{
    if (!runningSaver.displayStateNotice)
        return;
    const auto unregisterNotice = reinterpret_cast<UnregisterNotice>(
        reinterpret_cast<void*>(user32Function("UnregisterPowerSettingNotification")));
    if (unregisterNotice)
        (void)unregisterNotice(runningSaver.displayStateNotice);
    runningSaver.displayStateNotice = nullptr;
}

void renderFrames(HWND window)
{
    if (runningSaver.displayOff)
        return;  // a tick queued before the display went to sleep
    for (int32_t i = 0; i < runningSaver.shownCount; ++i)
        renderFrame(runningSaver.shown[i].gdi, runningSaver.shown[i].saver, window);
}

void paintFrames(HWND window)
{
    PAINTSTRUCT paint;
    HDC deviceContext = BeginPaint(window, &paint);
    // Whatever covered the window took its pixels there; a tick only sends what
    // changed, so painting sends the whole frames.
    if (deviceContext)
        for (int32_t i = 0; i < runningSaver.shownCount; ++i)
            paintFrame(runningSaver.shown[i].gdi, runningSaver.shown[i].saver, deviceContext);
    (void)EndPaint(window, &paint);
}

// The display's state changed: asleep, nothing is composed or shown; awake, the screen
// gets every frame whole again and the motion goes on from where it stopped.
LRESULT followDisplayState(HWND window, const POWERBROADCAST_SETTING& setting)
{
    if (setting.PowerSetting != consoleDisplayState || setting.DataLength < sizeof(DWORD))
        return TRUE;
    DWORD state = 0;
    std::memcpy(&state, setting.Data, sizeof state);
    if (state == displayOffState && !runningSaver.displayOff) {
        runningSaver.displayOff = true;
        (void)KillTimer(window, frameTimerId);
    } else if (state == displayOnState && runningSaver.displayOff) {
        runningSaver.displayOff = false;
        HDC deviceContext = GetDC(window);
        if (deviceContext) {
            for (int32_t i = 0; i < runningSaver.shownCount; ++i)
                paintFrame(runningSaver.shown[i].gdi, runningSaver.shown[i].saver, deviceContext);
            (void)ReleaseDC(window, deviceContext);
        }
        (void)SetTimer(window, frameTimerId, frameTimerPeriod, nullptr);
    }
    return TRUE;  // dimmed: the saver goes on as it was
}

}  // namespace

int initSaver(HWND window)
{
    loadSettings(runningSaver.settings);
    runningSaver.displayOff = false;
    if (!buildForClientArea(window))
        return 0;
    if (saverHost.fullScreen)
        registerDisplayState(window);
    (void)SetTimer(window, frameTimerId, frameTimerPeriod, nullptr);
    return 1;
}

int rebuildSaver(HWND window)
{
    releaseInstances(window);
    if (buildForClientArea(window))
        return 1;
    (void)KillTimer(window, frameTimerId);
    return 0;
}

void destroySaver(HWND window)
{
    (void)KillTimer(window, frameTimerId);
    unregisterDisplayState();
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
        renderFrames(window);
        return 0;
    case WM_PAINT:
        paintFrames(window);
        return 0;
    case WM_DISPLAYCHANGE:
        return rebuildSaver(window) ? 0 : -1;
    case WM_POWERBROADCAST:
        if (wParam == PBT_POWERSETTINGCHANGE && lParam)
            return followDisplayState(window, *reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam));
        return defaultSaverProc(window, message, wParam, lParam);
    default:
        return defaultSaverProc(window, message, wParam, lParam);
    }
}
