// The monitors a full-screen saver covers, and the DPI each is set to.
#pragma once
#include <windows.h>

#include <cstdint>

#include "engine/screen_layout.h"

// The system's monitors in screen coordinates, in the order the system lists them, the
// primary marked (and kept in a list cut short). Answers how many, 0 when they could not be listed. Tests
// stand in for it.
extern int (*listMonitors)(ListedMonitor* monitors, int most);
int systemMonitors(ListedMonitor* monitors, int most);
// The system's own DPI, for monitors whose own cannot be read.
uint32_t systemDpi();
