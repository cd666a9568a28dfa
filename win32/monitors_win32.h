// The monitors a full-screen saver covers, and the DPI each is set to.
#pragma once
#include <windows.h>

#include <cstdint>

#include "engine/screen_layout.h"

// The system's monitors in screen coordinates, in the order the system lists them, the
// primary marked (and kept in a list cut short). Answers how many, 0 when they could
// not be listed.
int systemMonitors(ListedMonitor* monitors, int most);
// The whole virtual screen, as the system measures it.
RECT systemVirtualScreen();
// The system's own DPI, for monitors whose own cannot be read.
uint32_t systemDpi();
