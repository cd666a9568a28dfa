// The window the hack draws on: its own, the root, or one given by XScreenSaver or a
// test, with its size, visual and the events that end or resize the run.
#include "x11/window_x11.h"

#include <X11/Xutil.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>

#include "posix/end_signals.h"
#include "x11/window_properties_x11.h"

HackWindow hackWindow;

namespace {

// Requests on a window that another client destroyed fail asynchronously; that ends
// the run instead of the process.
int recordError(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        hackWindow.gone = true;
        return 0;
    }
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "zintra: X error: %s (request %d)\n", text, error->request_code);
    return 0;
}

bool isCloseRequest(const XEvent& event)
{
    return event.type == ClientMessage && hackWindow.own && Atom(event.xclient.data.l[0]) == hackWindow.deleteWindow;
}

// Shift, Control, Alt, Super, Meta, the locks, the level shifts and Mode_switch alone
// do not end the run: Alt+Tab away from the window would otherwise close it.
bool isModifierPress(XKeyEvent& key)
{
    if (IsModifierKey(XLookupKeysym(&key, 0)))
        return true;
    // The server's extra Alt, Meta, Super and Hyper keys have no first symbol; the
    // modifier map names them.
    XModifierKeymap* map = XGetModifierMapping(key.display);
    if (!map)
        return false;
    bool listed = false;
    for (int i = 0; i < 8 * map->max_keypermod; ++i)
        listed = listed || map->modifiermap[i] == key.keycode;
    XFreeModifiermap(map);
    return listed;
}

// Waits for our window's MapNotify; false when the run ended first. Nothing else is
// lost: the size is read again once mapped, and nothing is exposed before.
bool waitUntilMapped(Display* display, Window window)
{
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.xany.window != window)
                continue;
            if (event.type == MapNotify)
                return true;
            if (event.type == DestroyNotify)
                hackWindow.gone = true;
            if (isCloseRequest(event))
                return false;
        }
        if (hackWindow.gone || endSignalCaught())
            return false;
        // Xlib has read all there was: sleep until the server or a signal says more.
        waitForWindowEvents();
    }
}

}  // namespace

WindowOpening openHackWindow(const DrawTarget& target, const std::string& displayName, std::string& message)
{
    hackWindow = HackWindow{};
    const char* name = displayName.empty() ? std::getenv("DISPLAY") : displayName.c_str();
    if (!name || !*name) {
        message = "DISPLAY is not set; give the display with --display NAME";
        return windowUnusable;
    }
    Display* display = XOpenDisplay(name);
    if (!display) {
        message = "cannot open display '" + std::string(name) + "'";
        return windowUnusable;
    }
    hackWindow.display = display;
    XSetErrorHandler(recordError);
    const int screen = DefaultScreen(display);

    Window window;
    if (target.kind == drawOwnWindow) {
        XSetWindowAttributes attributes = {};
        attributes.background_pixel = BlackPixel(display, screen);
        window = XCreateWindow(display, RootWindow(display, screen), 0, 0, 640, 480, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWBackPixel, &attributes);
        describeOwnWindow(display, window);
        hackWindow.deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(display, window, &hackWindow.deleteWindow, 1);
        hackWindow.own = true;
    } else {
        window = target.kind == drawRootWindow ? RootWindow(display, screen) : Window(target.window);
    }

    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || hackWindow.gone) {
        char text[64];
        std::snprintf(text, sizeof text, "no window 0x%lx on the display", (unsigned long)window);
        message = text;
        closeHackWindow();
        return windowUnusable;
    }
    hackWindow.window = window;
    hackWindow.visual = attributes.visual;
    hackWindow.depth = attributes.depth;
    hackWindow.width = attributes.width;
    hackWindow.height = attributes.height;

    // Only what every client may ask for: no input is taken from a window not ours.
    long events = StructureNotifyMask | ExposureMask;
    if (hackWindow.own)
        events |= KeyPressMask | VisibilityChangeMask;
    XSelectInput(display, window, events);
    if (hackWindow.own) {
        XMapWindow(display, window);
        // Drawing starts once the window shows, at the size the window manager gave.
        if (!waitUntilMapped(display, window)) {
            closeHackWindow();
            return windowEndedEarly;
        }
        if (XGetWindowAttributes(display, window, &attributes)) {
            hackWindow.width = attributes.width;
            hackWindow.height = attributes.height;
        }
    }
    XSync(display, False);
    if (hackWindow.gone) {
        message = "the window went away";
        closeHackWindow();
        return windowUnusable;
    }
    return windowReady;
}

void closeHackWindow()
{
    if (!hackWindow.display)
        return;
    if (hackWindow.own && !hackWindow.gone)
        XDestroyWindow(hackWindow.display, hackWindow.window);
    // Ending by a signal, the process goes next and the connection with it, without
    // the round trip of XCloseDisplay that a grabbed server would hold up.
    if (endSignalCaught())
        XFlush(hackWindow.display);
    else
        XCloseDisplay(hackWindow.display);
    hackWindow = HackWindow{};
}

WindowEvents serveWindowEvents()
{
    WindowEvents out = {};
    Display* display = hackWindow.display;
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        // Sent to every client, for no window: the key symbols read below follow it.
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            continue;
        }
        if (event.xany.window != hackWindow.window)
            continue;
        switch (event.type) {
        case ConfigureNotify:
            if (event.xconfigure.width != hackWindow.width || event.xconfigure.height != hackWindow.height) {
                hackWindow.width = event.xconfigure.width;
                hackWindow.height = event.xconfigure.height;
                out.resized = true;
            }
            break;
        case Expose:
            out.exposed = true;
            break;
        case MapNotify:
            hackWindow.unmapped = false;
            break;
        case UnmapNotify:
            hackWindow.unmapped = true;
            break;
        case VisibilityNotify:
            hackWindow.covered = event.xvisibility.state == VisibilityFullyObscured;
            break;
        case DestroyNotify:
            hackWindow.gone = true;
            break;
        case KeyPress:
            out.end = out.end || !isModifierPress(event.xkey);
            break;
        case ClientMessage:
            out.end = out.end || isCloseRequest(event);
            break;
        default:
            break;
        }
    }
    out.end = out.end || hackWindow.gone;
    return out;
}

bool hackWindowHidden() { return hackWindow.own && (hackWindow.unmapped || hackWindow.covered); }

void waitForWindowEvents()
{
    pollfd waits[2] = {{ConnectionNumber(hackWindow.display), POLLIN, 0}, {endSignalDescriptor(), POLLIN, 0}};
    (void)poll(waits, 2, -1);
}
