// The Windows saver's driver record: what a run asks of the system, one record of
// functions that the host hands to each run, so that a test stands in for any of them.
#pragma once
#include <windows.h>

#include <commctrl.h>
#include <mmsystem.h>

#include "engine/screen_layout.h"

struct SaverPlatform {
    // The system's monitors in screen coordinates, the primary marked; how many, 0 when
    // they could not be listed.
    int (*listMonitors)(ListedMonitor* monitors, int most);
    // Where the full-screen window goes: the whole virtual screen.
    RECT (*measureVirtualScreen)();
    // The millisecond clock, which seeds a run.
    DWORD(WINAPI* now)();
    // Where the cursor stands, in the virtual screen's device pixels.
    BOOL(WINAPI* readCursor)(POINT* position);
    // Raises the system timer's resolution while the run ticks, and gives it back.
    MMRESULT(WINAPI* beginTimerPeriod)(UINT period);
    MMRESULT(WINAPI* endTimerPeriod)(UINT period);
    // Asks for the display's state notices; whether the system tells a session's own
    // display status (Windows 8 and later).
    HANDLE(WINAPI* registerPowerNotice)(HANDLE window, const GUID* setting, DWORD flags);
    bool (*sessionDisplayStatusKnown)();
    // Registers the spin control's class before the dialog runs.
    BOOL(WINAPI* initCommonControls)(const INITCOMMONCONTROLSEX* controls);
};

// The system's own answers, which the saver runs on.
extern const SaverPlatform systemPlatform;
