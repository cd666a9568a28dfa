// The system's answers to what a run asks.
#include "win32/saver_platform_win32.h"

#include "win32/monitors_win32.h"
#include "win32/saver_proc_win32.h"

const SaverPlatform systemPlatform = {
    systemMonitors,   systemVirtualScreen,  timeGetTime,          GetCursorPos,
    timeBeginPeriod,  timeEndPeriod,        systemRegisterNotice, systemTellsSessionDisplay,
    InitCommonControlsEx,
};
