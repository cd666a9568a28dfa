// The saver window's procedure and the creation and destruction it runs.
#pragma once
#include <windows.h>

#include "engine/saver.h"
#include "win32/canvas_win32.h"

constexpr UINT_PTR frameTimerId = 0x7fff;
constexpr UINT frameTimerPeriod = 16;

// Everything the saver window runs: one per process, since a saver process shows one
// saver window.
struct RunningSaver {
    Settings settings;   // loaded at creation
    PictureSheet sheet;  // unpacked at creation, kept across rebuilds
    Saver saver;         // the engine instance for the client area
    GdiCanvas gdi;       // its palette and bitmap description
};
extern RunningSaver runningSaver;

// Where each creation takes its random seed: the millisecond clock. Tests fix it.
extern DWORD(WINAPI* saverSeedSource)();

LRESULT WINAPI SaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int initSaver(HWND window);
// Creation again for the window's client area as it is now (the displays changed).
// Returns 0, with the timer stopped and nothing left to draw from, when a block could
// not be had.
int rebuildSaver(HWND window);
void destroySaver(HWND window);
