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
#include <string>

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

// Releases every instance and what shows it; the sheet stays for a rebuild.
void releaseInstances(HWND window)
{
    SaverSession& session = runningSaver.session;
    for (int32_t i = 0; i < session.count; ++i)
        releasePresenter(runningSaver.gdi[i], window);
    clearSessionInstances(session);
}

// The session's instances for the screens the window covers now: full screen, the
// monitors it covers, in screen coordinates as the window's client area is; a preview
// is one instance at 96 DPI.
bool placeInstances(HWND window)
{
    RECT client = {};
    (void)GetClientRect(window, &client);
    POINT origin = {0, 0};
    (void)ClientToScreen(window, &origin);
    const ScreenRect screen = {origin.x, origin.y, client.right - client.left, client.bottom - client.top};
    ListedMonitor monitors[maxInstances];
    const int listed = saverHost.fullScreen ? listMonitors(monitors, maxInstances) : 0;
    SaverSession& session = runningSaver.session;
    std::string message;
    if (!placeSession(session, screen, classicDpi, monitors, listed, message))
        return false;
    for (int32_t i = 0; i < session.count; ++i) {
        const SessionInstance& instance = session.instances[i];
        const ScreenRect& a = instance.place.area;
        const RECT area = {a.x, a.y, a.x + a.width, a.y + a.height};
        createPresenter(runningSaver.gdi[i], instance.saver, window, area, instance.place.scale);
    }
    return true;
}

// Asks to be told when the display sleeps and wakes: the display of the saver's own
// session where the system tells it, since a remote session's is not the console's.
// A notice of the current state may come inside the registration itself.
void registerDisplayState(HWND window)
{
    runningSaver.displayStateSetting = sessionDisplayStatusKnown() ? sessionDisplayStatus : consoleDisplayState;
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

bool resting() { return runningSaver.session.unseen != 0; }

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
        SaverSession& session = runningSaver.session;
        for (int32_t i = 0; i < session.count; ++i)
            paintFrame(runningSaver.gdi[i], session.instances[i].saver, deviceContext);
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

// One tick, one frame of each instance. The Windows saver hands no frame to be
// answered, so the moment does not count for whether the session composes.
void renderFrames(HWND window)
{
    SaverSession& session = runningSaver.session;
    if (!sessionComposes(session, 0))
        return;  // a tick queued before the saver came to rest, or after a failed rebuild
    composeSessionTick(session);
    for (int32_t i = 0; i < session.count; ++i)
        showTick(runningSaver.gdi[i], session.instances[i].saver, window);
}

void paintFrames(HWND window)
{
    PAINTSTRUCT paint;
    HDC deviceContext = BeginPaint(window, &paint);
    // Whatever covered the window took its pixels there; a tick only sends what
    // changed, so painting sends the whole frames.
    const SaverSession& session = runningSaver.session;
    if (deviceContext)
        for (int32_t i = 0; i < session.count; ++i)
            paintFrame(runningSaver.gdi[i], session.instances[i].saver, deviceContext);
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
        (void)noteUnseen(r.session, displayOff, true);
    else if (state == displayOnState)
        (void)noteUnseen(r.session, displayOff, false);
    // dimmed: the saver goes on as it was
    followRest(window, wasResting);
    return TRUE;
}

}  // namespace

int initSaver(HWND window)
{
    RunningSaver& r = runningSaver;
    Settings settings = {};
    (void)loadSettings(settings);  // unreadable: the saver runs on the defaults
    const uint32_t seed = seedFromClock(int64_t(saverSeedSource()) * 1000);
    r.created = false;
    r.finePeriod = false;
    r.displayStateSetting = GUID{};
    if (!openSession(r.session, settings, seed, saverRules))
        return 0;
    if (!placeInstances(window)) {
        closeSession(r.session);
        return 0;
    }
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
    if (placeInstances(window))
        return 1;
    stopTicking(window);
    return 0;
}

void restPreview(HWND window, bool hidden)
{
    const bool wasResting = resting();
    (void)noteUnseen(runningSaver.session, windowHidden, hidden);
    followRest(window, wasResting);
}

void destroySaver(HWND window)
{
    stopTicking(window);
    runningSaver.created = false;
    unregisterDisplayState();
    releaseInstances(window);
    closeSession(runningSaver.session);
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
