// The window the hack draws on: its own, the root, or one given by XScreenSaver or a
// test, with its size, visual and the events that end or resize the run.
#pragma once
#include <X11/Xlib.h>

#include <cstdint>
#include <string>

#include "x11/hack_options.h"

struct HackWindow {
    Display* display;
    Window window;
    Visual* visual;
    int depth;
    int32_t width;
    int32_t height;
    bool own;          // made here: a key or the close button ends the run
    Atom deleteWindow; // WM_DELETE_WINDOW, for our own window
    bool gone;         // the window was destroyed, or requests on it fail
};

extern HackWindow hackWindow;

// Opens the display and takes or makes the target window, listening to its size,
// exposure and destruction. Returns 0 with message when it cannot be used.
int openHackWindow(const DrawTarget& target, const std::string& displayName, std::string& message);
void closeHackWindow();

struct WindowEvents {
    bool end;      // a key (not a modifier alone), the close button or the window's destruction
    bool resized;  // hackWindow's size changed
    bool exposed;  // the window lost what it showed
};

// Serves every queued event without blocking.
WindowEvents serveWindowEvents();
