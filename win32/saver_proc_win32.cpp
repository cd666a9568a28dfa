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

#include "win32/settings_store_win32.h"

namespace {

using RegisterNotice = HANDLE(WINAPI*)(HANDLE, const GUID*, DWORD);
using UnregisterNotice = BOOL(WINAPI*)(HANDLE);

FARPROC user32Function(const char* name)
{
    HMODULE user = GetModuleHandleW(L"user32.dll");
    return user ? GetProcAddress(user, name) : nullptr;
}

}  // namespace

// Looked up at run time: systems before Vista have no power-setting notices.
HANDLE WINAPI systemRegisterNotice(HANDLE window, const GUID* setting, DWORD flags)
{
    const auto registerNotice = reinterpret_cast<RegisterNotice>(
        reinterpret_cast<void*>(user32Function("RegisterPowerSettingNotification")));
    return registerNotice ? registerNotice(window, setting, flags) : nullptr;
}

bool systemTellsSessionDisplay() { return IsWindows8OrGreater(); }

namespace {

constexpr DWORD displayOffState = 0;
constexpr DWORD displayOnState = 1;
// The finest timer resolution the run asks for while it ticks, so that the 16 ms frame
// timer is not served on the default 15.625 ms clock tick (which makes it fire every
// 31 ms). Held only while ticking: a raised resolution keeps the processor from its
// deeper idle states.
constexpr UINT timerResolution = 1;

// Releases every instance and what shows it; the sheet stays for a rebuild.
void releaseInstances(RunningSaver& runningSaver, HWND window)
{
    SaverSession& session = runningSaver.session;
    for (int32_t i = 0; i < session.count; ++i)
        releasePresenter(runningSaver.gdi[i], window);
    clearSessionInstances(session);
}

// The session's instances for the screens the window covers now: full screen, the
// monitors it covers, in screen coordinates as the window's client area is; a preview
// is one instance at 96 DPI.
bool placeInstances(RunningSaver& runningSaver, HWND window)
{
    RECT client = {};
    (void)GetClientRect(window, &client);
    POINT origin = {0, 0};
    (void)ClientToScreen(window, &origin);
    const ScreenRect screen = {origin.x, origin.y, client.right - client.left, client.bottom - client.top};
    ListedMonitor monitors[maxInstances];
    const int listed = runningSaver.host.fullScreen ? runningSaver.platform->listMonitors(monitors, maxInstances) : 0;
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
// session where the system tells it (Windows 8 and later), since a remote session's is
// not the console's; before that the monitor's power, the only display notice there.
// A notice of the current state may come inside the registration itself.
void registerDisplayState(RunningSaver& runningSaver, HWND window)
{
    const SaverPlatform& platform = *runningSaver.platform;
    runningSaver.displayStateSetting = platform.sessionDisplayStatusKnown() ? sessionDisplayStatus : monitorPowerOn;
    runningSaver.displayStateNotice =
        platform.registerPowerNotice(window, &runningSaver.displayStateSetting, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void unregisterDisplayState(RunningSaver& runningSaver)
{
    if (!runningSaver.displayStateNotice)
        return;
    const auto unregisterNotice = reinterpret_cast<UnregisterNotice>(
        reinterpret_cast<void*>(user32Function("UnregisterPowerSettingNotification")));
    if (unregisterNotice)
        (void)unregisterNotice(runningSaver.displayStateNotice);
    runningSaver.displayStateNotice = nullptr;
}

bool resting(const RunningSaver& runningSaver) { return runningSaver.session.unseen != 0; }

// The fine resolution first, so that the first tick is served by it, and given back
// only once no tick is due.
void startTicking(RunningSaver& r, HWND window)
{
    if (!r.finePeriod)
        r.finePeriod = r.platform->beginTimerPeriod(timerResolution) == TIMERR_NOERROR;
    (void)SetTimer(window, frameTimerId, frameTimerPeriod, nullptr);
}

void stopTicking(RunningSaver& r, HWND window)
{
    (void)KillTimer(window, frameTimerId);
    if (r.finePeriod)
        (void)r.platform->endTimerPeriod(timerResolution);
    r.finePeriod = false;
}

// Awake again: the screen gets every frame whole, and the motion goes on from where
// it stopped.
void wake(RunningSaver& runningSaver, HWND window)
{
    HDC deviceContext = GetDC(window);
    if (deviceContext) {
        SaverSession& session = runningSaver.session;
        for (int32_t i = 0; i < session.count; ++i)
            paintFrame(runningSaver.gdi[i], session.instances[i].saver, deviceContext);
        (void)ReleaseDC(window, deviceContext);
    }
    startTicking(runningSaver, window);
}

// Follows a change of what keeps the saver resting: the ticks stop or go on with it.
// Before creation has decided whether to tick, the change is only noted.
void followRest(RunningSaver& runningSaver, HWND window, bool wasResting)
{
    if (!runningSaver.created || wasResting == resting(runningSaver))
        return;
    if (resting(runningSaver))
        stopTicking(runningSaver, window);
    else
        wake(runningSaver, window);
}

// One tick, one frame of each instance. The Windows saver hands no frame to be
// answered, so the moment does not count for whether the session composes.
void renderFrames(RunningSaver& runningSaver, HWND window)
{
    SaverSession& session = runningSaver.session;
    if (!sessionComposes(session, 0))
        return;  // a tick queued before the saver came to rest, or after a failed rebuild
    composeSessionTick(session);
    for (int32_t i = 0; i < session.count; ++i)
        showTick(runningSaver.gdi[i], session.instances[i].saver, window);
}

void paintFrames(RunningSaver& runningSaver, HWND window)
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
LRESULT followDisplayState(RunningSaver& r, HWND window, const POWERBROADCAST_SETTING& setting)
{
    if (setting.PowerSetting != r.displayStateSetting || setting.DataLength < sizeof(DWORD))
        return TRUE;
    DWORD state = 0;
    std::memcpy(&state, setting.Data, sizeof state);
    const bool wasResting = resting(r);
    if (state == displayOffState)
        (void)noteUnseen(r.session, displayOff, true);
    else if (state == displayOnState)
        (void)noteUnseen(r.session, displayOff, false);
    // dimmed: the saver goes on as it was
    followRest(r, window, wasResting);
    return TRUE;
}

}  // namespace

int initSaver(HWND window)
{
    RunningSaver* saver = runningSaverOf(window);
    if (!saver)
        return 0;  // a window made without its record runs nothing
    RunningSaver& r = *saver;
    Settings settings = {};
    (void)loadSettings(settings);  // unreadable: the saver runs on the defaults
    const uint32_t seed = seedFromClock(int64_t(r.platform->now()) * 1000);
    r.created = false;
    r.finePeriod = false;
    r.displayStateNotice = nullptr;
    r.displayStateSetting = GUID{};
    if (!openSession(r.session, settings, seed, saverRules))
        return 0;
    if (!placeInstances(r, window)) {
        closeSession(r.session);
        return 0;
    }
    if (r.host.fullScreen)
        registerDisplayState(r, window);
    r.created = true;
    if (!resting(r))
        startTicking(r, window);
    return 1;
}

int rebuildSaver(HWND window)
{
    RunningSaver* saver = runningSaverOf(window);
    if (!saver)
        return 0;
    releaseInstances(*saver, window);
    if (placeInstances(*saver, window))
        return 1;
    stopTicking(*saver, window);
    return 0;
}

void restPreview(HWND window, bool hidden)
{
    RunningSaver* saver = runningSaverOf(window);
    if (!saver)
        return;
    const bool wasResting = resting(*saver);
    (void)noteUnseen(saver->session, windowHidden, hidden);
    followRest(*saver, window, wasResting);
}

void releaseRun(RunningSaver& saver, HWND window)
{
    stopTicking(saver, window);
    saver.created = false;
    unregisterDisplayState(saver);
    releaseInstances(saver, window);
    closeSession(saver.session);
}

void destroySaver(RunningSaver& saver, HWND window)
{
    releaseRun(saver, window);
    PostQuitMessage(0);
}

void destroySaver(HWND window)
{
    if (RunningSaver* saver = runningSaverOf(window))
        destroySaver(*saver, window);
}

LRESULT WINAPI SaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    RunningSaver* saver = runningSaverOf(window);
    switch (message) {
    case WM_CREATE:
        return initSaver(window) ? 0 : -1;
    case WM_DESTROY:
        destroySaver(window);
        return 0;
    case WM_TIMER:
        if (saver)
            renderFrames(*saver, window);
        return 0;
    case WM_PAINT:
        if (!saver)
            break;
        paintFrames(*saver, window);
        return 0;
    case WM_DISPLAYCHANGE:
        return rebuildSaver(window) ? 0 : -1;
    case WM_POWERBROADCAST:
        if (saver && wParam == PBT_POWERSETTINGCHANGE && lParam)
            return followDisplayState(*saver, window, *reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam));
        break;
    default:
        break;
    }
    return defaultSaverProc(window, message, wParam, lParam);
}
