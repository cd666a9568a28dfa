// The saver window's procedure and the creation and destruction it runs.
#pragma once
#include <windows.h>

#include <mmsystem.h>

#include "engine/saver.h"
#include "session/saver_session.h"
#include "win32/default_saver_proc_win32.h"
#include "win32/gdi_presenter_win32.h"
#include "win32/saver_platform_win32.h"

constexpr UINT_PTR frameTimerId = 0x7fff;
constexpr UINT frameTimerPeriod = tickPeriodMs;

// The rules of the Windows saver's runs: the stretch of a canvas made for a smaller
// client, a modifier pressed alone ends the run, no frame limit.
constexpr SessionRules saverRules = {FitRule::stretch, EndingRule{true}, 0};

// Everything a saver window runs: made by the host (or a test) for each run, handed to
// CreateWindowEx as its creation parameter and kept with the window.
struct RunningSaver {
    const SaverPlatform* platform;   // what the run asks of the system
    SaverHost host;                  // the host's mode and how the run is ending
    SaverSession session;            // the settings, the sheet, an instance for each monitor
    GdiPresenter gdi[maxInstances];  // where each of the session's instances shows
    HANDLE displayStateNotice;       // the display-state registration, while full screen
    GUID displayStateSetting;        // the setting registered for: the session's or the monitor's
    bool created;                    // creation has decided whether to tick
    bool finePeriod;                 // the fine timer resolution is held
};

// The saver window's record; null before WM_NCCREATE has kept it, and for a window
// made without one.
inline RunningSaver* runningSaverOf(HWND window)
{
    return reinterpret_cast<RunningSaver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The system's display-state answers, for its platform record: power-setting notices
// where the system has them, and whether it tells a session's own display.
HANDLE WINAPI systemRegisterNotice(HANDLE window, const GUID* setting, DWORD flags);
bool systemTellsSessionDisplay();

// {02731015-4510-4526-99E6-E5A17EBD1AEA}: the monitor's on or off, the one display
// notice Vista and 7 send.
constexpr GUID monitorPowerOn = {0x02731015, 0x4510, 0x4526, {0x99, 0xe6, 0xe5, 0xa1, 0x7e, 0xbd, 0x1a, 0xea}};
// {2B84C20E-AD23-4DDF-93DB-05FFBD7EFCA5}: the display of this session, local or remote.
constexpr GUID sessionDisplayStatus = {0x2b84c20e, 0xad23, 0x4ddf, {0x93, 0xdb, 0x05, 0xff, 0xbd, 0x7e, 0xfc, 0xa5}};

LRESULT WINAPI SaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int initSaver(HWND window);
// Creation again for the window's client area as it is now (the displays changed).
// Returns 0, with the timer stopped and nothing left to draw from, when a block could
// not be had.
int rebuildSaver(HWND window);
void destroySaver(HWND window);
// Destruction for a window that may be gone already (a preview's, with its parent).
void destroySaver(RunningSaver& saver, HWND window);
// Releases what the run holds, without ending the message loop: the host's loop ended
// by another's quit leaves the window behind.
void releaseRun(RunningSaver& saver, HWND window);
// A preview's parent was hidden (true) or shown again: the ticks stop or go on.
void restPreview(HWND window, bool hidden);
