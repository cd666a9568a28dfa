// What names our own window to window managers, taskbars and switchers: its title,
// class, machine, process and icon.
#pragma once
#include <X11/Xlib.h>

// Sets WM_NAME, WM_ICON_NAME, WM_CLASS ("zintra", "Zintra"), WM_CLIENT_MACHINE,
// WM_HINTS, _NET_WM_NAME, _NET_WM_ICON_NAME, _NET_WM_PID and _NET_WM_ICON.
void describeOwnWindow(Display* display, Window window);
