// The saver window's procedure and the creation and destruction it runs.
#pragma once
#include <windows.h>

#include <mmsystem.h>

#include "engine/saver.h"
#include "win32/gdi_presenter_win32.h"
#include "win32/monitors_win32.h"

constexpr UINT_PTR frameTimerId = 0x7fff;
constexpr UINT frameTimerPeriod = tickPeriodMs;

// One engine instance and where it shows: a monitor, or the whole client area.
struct ShownSaver {
    Saver saver;
    GdiPresenter gdi;
};

// Everything the saver window runs: one per process, since a saver process shows one
// saver window.
struct RunningSaver {
    Settings settings;               // loaded at creation
    PictureSheet sheet;              // unpacked at creation, kept across rebuilds, read by all
    ShownSaver shown[maxInstances];  // one for each monitor, or one over the client area
    int32_t shownCount;
    uint32_t seed;                   // the run's, drawn once at creation and kept by rebuilds
    HANDLE displayStateNotice;       // the display-state registration, while full screen
    GUID displayStateSetting;        // the setting registered for: the session's or the monitor's
    bool displayOff;                 // the display sleeps: no frame is composed or shown
    bool previewHidden;              // a preview's parent is not shown: nothing is either
    bool created;                    // creation has decided whether to tick
    bool finePeriod;                 // the fine timer resolution is held
};
extern RunningSaver runningSaver;

// Where the run takes its random seed: the millisecond clock. Tests fix it.
extern DWORD(WINAPI* saverSeedSource)();
// Where the run raises the system timer's resolution while it ticks and gives it back
// (timeBeginPeriod, timeEndPeriod). Tests stand in to see when.
extern MMRESULT(WINAPI* beginTimerPeriod)(UINT);
extern MMRESULT(WINAPI* endTimerPeriod)(UINT);
// Where a full-screen run asks for the display's state notices, and whether the system
// tells a session's own display status (Windows 8 and later). Tests stand in.
extern HANDLE(WINAPI* registerPowerNotice)(HANDLE, const GUID*, DWORD);
extern bool (*sessionDisplayStatusKnown)();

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
// A preview's parent was hidden (true) or shown again: the ticks stop or go on.
void restPreview(HWND window, bool hidden);
