// The saver window's procedure: creation builds an engine instance for each monitor
// (or one for the client area), each tick renders one frame of each, painting shows
// the whole frames again, a display change builds everything again for the new
// screens, the display going to sleep (or a preview's parent hidden) stops the ticks
// and gives back the fine timer resolution until it wakes, and destruction releases
// everything at once and ends the message loop.
#include "win32/saver_proc_win32.h"

#include <mmsystem.h>
#include <versionhelpers.h>

#include <cstring>

#include "win32/default_saver_proc_win32.h"
#include "win32/settings_store_win32.h"

namespace {

using RegisterNotice = HANDLE(WINAPI*)(HANDLE, const GUID*, DWORD);
using UnregisterNotice = BOOL(WINAPI*)(HANDLE);

FARPROC user32Function(const char* name)
{
    HMODULE user = GetModuleHandleW(L"user32.dll");
    return user ? GetProcAddress(user, name) : nullptr;
}

// Looked up at run time: systems before Vista have no power-setting notices.
HANDLE WINAPI systemRegisterNotice(HANDLE window, const GUID* setting, DWORD flags)
{
    const auto registerNotice = reinterpret_cast<RegisterNotice>(
        reinterpret_cast<void*>(user32Function("RegisterPowerSettingNotification")));
    return registerNotice ? registerNotice(window, setting, flags) : nullptr;
}

bool systemTellsSessionDisplay() { return IsWindows8OrGreater(); }

}  // namespace

RunningSaver runningSaver;
DWORD(WINAPI* saverSeedSource)() = timeGetTime;
MMRESULT(WINAPI* beginTimerPeriod)(UINT) = timeBeginPeriod;
MMRESULT(WINAPI* endTimerPeriod)(UINT) = timeEndPeriod;
HANDLE(WINAPI* registerPowerNotice)(HANDLE, const GUID*, DWORD) = systemRegisterNotice;
bool (*sessionDisplayStatusKnown)() = systemTellsSessionDisplay;

namespace {

constexpr DWORD displayOffState = 0;
constexpr DWORD displayOnState = 1;
// The finest timer resolution the run asks for while it ticks, so that the 16 ms frame
// timer is not served on the default 15.625 ms clock tick (which makes it fire every
// 31 ms). Held only while ticking: a raised resolution keeps the processor from its
// deeper idle states.
constexpr UINT timerResolution = 1;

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

// Asks to be told when the display sleeps and wakes: the display of the saver's own
// session where the system tells it (Windows 8 and later), since a remote session's is
// not the console's; before that the monitor's power, the only display notice there.
// A notice of the current state may come inside the registration itself.
void registerDisplayState(HWND window)
{
    runningSaver.displayStateSetting = sessionDisplayStatusKnown() ? sessionDisplayStatus : monitorPowerOn;
    runningSaver.displayStateNotice =
        registerPowerNotice(window, &runningSaver.displayStateSetting, DEVICE_NOTIFY_WINDOW_HANDLE);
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

bool resting() { return runningSaver.displayOff || runningSaver.previewHidden; }

// The fine resolution first, so that the first tick is served by it, and given back
// only once no tick is due.
void startTicking(HWND window)
{
    RunningSaver& r = runningSaver;
    if (!r.finePeriod)
        r.finePeriod = beginTimerPeriod(timerResolution) == TIMERR_NOERROR;
    (void)SetTimer(window, frameTimerId, frameTimerPeriod, nullptr);
}

void stopTicking(HWND window)
{
    RunningSaver& r = runningSaver;
    (void)KillTimer(window, frameTimerId);
    if (r.finePeriod)
        (void)endTimerPeriod(timerResolution);
    r.finePeriod = false;
}

// Awake again: the screen gets every frame whole, and the motion goes on from where
// it stopped.
void wake(HWND window)
{
    HDC deviceContext = GetDC(window);
    if (deviceContext) {
        for (int32_t i = 0; i < runningSaver.shownCount; ++i)
            paintFrame(runningSaver.shown[i].gdi, runningSaver.shown[i].saver, deviceContext);
        (void)ReleaseDC(window, deviceContext);
    }
    startTicking(window);
}

// Follows a change of what keeps the saver resting: the ticks stop or go on with it.
// Before creation has decided whether to tick, the change is only noted.
void followRest(HWND window, bool wasResting)
{
    if (!runningSaver.created || wasResting == resting())
        return;
    if (resting())
        stopTicking(window);
    else
        wake(window);
}

void renderFrames(HWND window)
{
    if (resting())
        return;  // a tick queued before the saver came to rest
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

// The display's state changed: asleep, nothing is composed or shown. Only the setting
// registered for counts; before creation has started the ticks, a notice only notes
// the state.
LRESULT followDisplayState(HWND window, const POWERBROADCAST_SETTING& setting)
{
    RunningSaver& r = runningSaver;
    if (setting.PowerSetting != r.displayStateSetting || setting.DataLength < sizeof(DWORD))
        return TRUE;
    DWORD state = 0;
    std::memcpy(&state, setting.Data, sizeof state);
    const bool wasResting = resting();
    if (state == displayOffState)
        r.displayOff = true;
    else if (state == displayOnState)
        r.displayOff = false;
    // dimmed: the saver goes on as it was
    followRest(window, wasResting);
    return TRUE;
}

}  // namespace

int initSaver(HWND window)
{
    RunningSaver& r = runningSaver;
    (void)loadSettings(r.settings);  // unreadable: the saver runs on the defaults
    r.seed = saverSeedSource();
    r.displayOff = false;
    r.previewHidden = false;
    r.created = false;
    r.finePeriod = false;
    r.displayStateSetting = GUID{};
    if (!buildForClientArea(window))
        return 0;
    if (saverHost.fullScreen)
        registerDisplayState(window);
    r.created = true;
    if (!resting())
        startTicking(window);
    return 1;
}

int rebuildSaver(HWND window)
{
    releaseInstances(window);
    if (buildForClientArea(window))
        return 1;
    stopTicking(window);
    return 0;
}

void restPreview(HWND window, bool hidden)
{
    const bool wasResting = resting();
    runningSaver.previewHidden = hidden;
    followRest(window, wasResting);
}

void destroySaver(HWND window)
{
    stopTicking(window);
    runningSaver.created = false;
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
