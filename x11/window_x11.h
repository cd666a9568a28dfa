// The window the hack draws on: its own, the root, or one given by XScreenSaver or a
// test, with its size, visual and the events that end or resize the run.
#pragma once
#include <X11/Xlib.h>

#include <cstdint>
#include <string>

#include "x11/draw_target.h"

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
    bool unmapped;     // our own window iconified (or otherwise unmapped)
    bool covered;      // our own window fully covered by others
};

extern HackWindow hackWindow;

enum WindowOpening {
    windowUnusable,  // message says why
    windowReady,
    windowEndedEarly,  // an end signal, the close button or its destruction came first
};

// Opens the display and takes or makes the target window, listening to its size,
// exposure and destruction. A window of our own is ready once it is mapped, which a
// window manager may hold off as long as it likes; an end signal, the close button or
// the window's destruction ends that wait. Closes what it opened unless ready.
WindowOpening openHackWindow(const DrawTarget& target, const std::string& displayName, std::string& message);
// Destroys our own window and closes the display; after an end signal it only sends
// what is queued, as the process ends next.
void closeHackWindow();

struct WindowEvents {
    bool end;      // a key (not a modifier alone), the close button or the window's destruction
    bool resized;  // hackWindow's size changed
    bool exposed;  // the window lost what it showed
};

// Serves every queued event without blocking.
WindowEvents serveWindowEvents();
// Our own window iconified or fully covered: nothing it draws could be seen.
bool hackWindowHidden();
// Sleeps until the server sends something or an end signal comes.
void waitForWindowEvents();
