// The monitors of an X screen, as RandR lists them (Xinerama where RandR is older).
#pragma once
#include <X11/Xlib.h>

#include "x11/screen_layout.h"

// The screen's monitors in root coordinates, the primary first; 0 when the server
// tells of none.
int listScreenMonitors(Display* display, ScreenArea* monitors, int most);
// The scale the display's Xft.dpi resource asks for, 1 where it sets none.
int32_t resourceScale(Display* display);
