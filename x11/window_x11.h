// The window the hack draws on: its own, the root, or one given by XScreenSaver or a
// test, with its size, visual and what the user and the server do to it.
#pragma once
#include <X11/Xlib.h>

#include <cstdint>
#include <string>

#include "session/saver_session.h"
#include "x11/draw_target.h"

struct HackWindow {
    Display* display;
    Window window;
    Visual* visual;
    int depth;
    int32_t width;
    int32_t height;
    bool own;           // made here: the user's input there ends the run
    Atom deleteWindow;  // WM_DELETE_WINDOW, for our own window
    bool gone;          // the window was destroyed, or requests on it fail
    bool unmapped;      // our own window iconified (or otherwise unmapped)
    bool covered;       // our own window fully covered by others
    // While set, a failing request only sets failedRequest, and says nothing.
    bool quietErrors;
    bool failedRequest;
};

enum WindowOpening {
    windowUnusable,  // message says why
    windowReady,
    windowEndedEarly,  // an end signal, the close button or its destruction came first
};

// Opens the display and takes or makes the target window, listening to its size,
// exposure and destruction, and on our own window to the user's input. A window of our
// own is ready once it is mapped, which a window manager may hold off as long as it
// likes; an end signal, the close button or the window's destruction ends that wait.
// Closes what it opened unless ready. The record must stay where it is while the
// display is open: Xlib's error handler finds it through the display.
WindowOpening openHackWindow(HackWindow& window, const DrawTarget& target, const std::string& displayName,
                             std::string& message);
// Destroys our own window and closes the display; after an end signal it only sends
// what is queued, as the process ends next.
void closeHackWindow(HackWindow& window);

struct WindowEvents {
    bool end;      // the close button or the window's destruction
    bool resized;  // the window's size changed
    bool exposed;  // the window lost what it showed
};

// Serves every queued event without blocking: the user's input on our own window and
// whether it can be seen go to the session, which says whether they end the run.
WindowEvents serveWindowEvents(HackWindow& window, SaverSession& session);
// Sleeps until the server sends something or an end signal comes.
void waitForWindowEvents(const HackWindow& window);
