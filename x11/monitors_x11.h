// The monitors of an X screen, as RandR lists them (Xinerama where RandR is older).
#pragma once
#include <X11/Xlib.h>

#include "engine/screen_layout.h"

// The screen's monitors in root coordinates in the server's order, RandR's primary
// marked, each given dpi (X has one for the whole screen); 0 when the server tells of
// none.
int listScreenMonitors(Display* display, uint32_t dpi, ListedMonitor* monitors, int most);
// The DPI the display's Xft.dpi resource asks for, the classic DPI where it sets none.
uint32_t resourceDpi(Display* display);
