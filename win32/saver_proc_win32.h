// The saver window's procedure and the creation and destruction it runs.
#pragma once
#include <windows.h>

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
    bool displayOff;                 // the display sleeps: no frame is composed or shown
};
extern RunningSaver runningSaver;

// Where the run takes its random seed: the millisecond clock. Tests fix it.
extern DWORD(WINAPI* saverSeedSource)();

LRESULT WINAPI SaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int initSaver(HWND window);
// Creation again for the window's client area as it is now (the displays changed).
// Returns 0, with the timer stopped and nothing left to draw from, when a block could
// not be had.
int rebuildSaver(HWND window);
void destroySaver(HWND window);
