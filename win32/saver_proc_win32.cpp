// The saver window's procedure: creation builds an engine instance for each monitor
// (or one for the client area), each tick renders one frame of each, painting shows
// the whole frames again, a display change builds everything again for the new
// screens, the display going to sleep stops the ticks until it wakes, and destruction
// releases everything at once and ends the message loop.
#include "win32/saver_proc_win32.h"

#include <mmsystem.h>

#include <cstring>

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
        releasePresenter(runningSaver.shown[i].gdi, window);
        releaseSaver(runningSaver.shown[i].saver);
    }
    runningSaver.shownCount = 0;
}

void releaseEverything(HWND window)
{
    releaseInstances(window);
    releaseSheet(runningSaver.sheet);
}

// Where the instances go: full screen, the monitors the window covers, in screen
// coordinates as the window's client area is; a preview is one instance at 96 DPI.
int placeInstances(HWND window, InstancePlace* places)
{
    RECT client = {};
    (void)GetClientRect(window, &client);
    POINT origin = {0, 0};
    (void)ClientToScreen(window, &origin);
    const ScreenRect screen = {origin.x, origin.y, client.right - client.left, client.bottom - client.top};
    ListedMonitor monitors[maxInstances];
    const int listed = saverHost.fullScreen ? listMonitors(monitors, maxInstances) : 0;
    return layOutInstances(screen, classicDpi, monitors, listed, runningSaver.seed, places);
}

// The engine half of creation, for the screens the window covers now.
int buildForClientArea(HWND window)
{
    RunningSaver& r = runningSaver;
    InstancePlace places[maxInstances];
    const int count = placeInstances(window, places);
    if (!r.sheet.pixels && !unpackSheet(r.sheet)) {
        releaseEverything(window);
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        const InstancePlace& p = places[i];
        ShownSaver& shown = r.shown[i];
        if (!makeSaver(shown.saver, r.sheet, r.settings, p.seed, p.clientWidth, p.clientHeight)) {
            releaseEverything(window);
            return 0;
        }
        r.shownCount = i + 1;
        const RECT area = {p.area.x, p.area.y, p.area.x + p.area.width, p.area.y + p.area.height};
        createPresenter(shown.gdi, shown.saver, window, area, p.scale);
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
    runningSaver.seed = saverSeedSource();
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
