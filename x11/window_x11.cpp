// The window the hack draws on: its own, the root, or one given by XScreenSaver or a
// test, with its size, visual and what the user and the server do to it.
#include "x11/window_x11.h"

#include <X11/Xutil.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>

#include "posix/end_signals.h"
#include "x11/window_properties_x11.h"

namespace {

// Xlib's error handler is one for the process and gets only the display: the display's
// extension list carries the window record to it.
constexpr int windowRecordNumber = 0x7a696e74;

int keepRecord(XExtData*) { return 0; }  // the record is not Xlib's to free

void attachRecord(Display* display, HackWindow& window)
{
    XEDataObject object;
    object.display = display;
    auto* data = static_cast<XExtData*>(std::calloc(1, sizeof(XExtData)));  // Xlib frees it with the display
    if (!data)
        return;
    data->number = windowRecordNumber;
    data->free_private = keepRecord;
    data->private_data = reinterpret_cast<XPointer>(&window);
    XAddToExtensionList(XEHeadOfExtensionList(object), data);
}

HackWindow* recordOf(Display* display)
{
    XEDataObject object;
    object.display = display;
    XExtData* data = XFindOnExtensionList(XEHeadOfExtensionList(object), windowRecordNumber);
    return data ? reinterpret_cast<HackWindow*>(data->private_data) : nullptr;
}

// Requests on a window that another client destroyed fail asynchronously; that ends
// the run instead of the process.
int recordError(Display* display, XErrorEvent* error)
{
    HackWindow* window = recordOf(display);
    if (window && window->quietErrors) {
        window->failedRequest = true;
        return 0;
    }
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        if (window)
            window->gone = true;
        return 0;
    }
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "zintra: X error: %s (request %d)\n", text, error->request_code);
    return 0;
}

bool isCloseRequest(const HackWindow& window, const XEvent& event)
{
    return event.type == ClientMessage && window.own && Atom(event.xclient.data.l[0]) == window.deleteWindow;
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

// Buttons 4 to 7 are the wheel's four directions.
UserInput buttonInput(unsigned int button) { return button >= 4 && button <= 7 ? UserInput::scroll : UserInput::button; }

// Waits for our window's MapNotify; false when the run ended first. Nothing else is
// lost: the size is read again once mapped, and nothing is exposed before.
bool waitUntilMapped(HackWindow& window)
{
    for (;;) {
        while (XPending(window.display)) {
            XEvent event;
            XNextEvent(window.display, &event);
            if (event.xany.window != window.window)
                continue;
            if (event.type == MapNotify)
                return true;
            if (event.type == DestroyNotify)
                window.gone = true;
            if (isCloseRequest(window, event))
                return false;
        }
        if (window.gone || endSignalCaught())
            return false;
        // Xlib has read all there was: sleep until the server or a signal says more.
        waitForWindowEvents(window);
    }
}

}  // namespace

WindowOpening openHackWindow(HackWindow& hack, const DrawTarget& target, const std::string& displayName,
                             std::string& message)
{
    hack = HackWindow{};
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
    hack.display = display;
    attachRecord(display, hack);
    XSetErrorHandler(recordError);
    const int screen = DefaultScreen(display);

    Window window;
    if (target.kind == drawOwnWindow) {
        XSetWindowAttributes attributes = {};
        attributes.background_pixel = BlackPixel(display, screen);
        window = XCreateWindow(display, RootWindow(display, screen), 0, 0, 640, 480, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWBackPixel, &attributes);
        describeOwnWindow(display, window);
        hack.deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(display, window, &hack.deleteWindow, 1);
        hack.own = true;
    } else {
        window = target.kind == drawRootWindow ? RootWindow(display, screen) : Window(target.window);
    }

    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || hack.gone) {
        char text[64];
        std::snprintf(text, sizeof text, "no window 0x%lx on the display", (unsigned long)window);
        message = text;
        closeHackWindow(hack);
        return windowUnusable;
    }
    hack.window = window;
    hack.visual = attributes.visual;
    hack.depth = attributes.depth;
    hack.width = attributes.width;
    hack.height = attributes.height;

    // Only what every client may ask for: no input is taken from a window not ours
    // (the daemon takes it there).
    long events = StructureNotifyMask | ExposureMask;
    if (hack.own)
        events |= KeyPressMask | ButtonPressMask | PointerMotionMask | VisibilityChangeMask;
    XSelectInput(display, window, events);
    if (hack.own) {
        XMapWindow(display, window);
        // Drawing starts once the window shows, at the size the window manager gave.
        if (!waitUntilMapped(hack)) {
            closeHackWindow(hack);
            return windowEndedEarly;
        }
        if (XGetWindowAttributes(display, window, &attributes)) {
            hack.width = attributes.width;
            hack.height = attributes.height;
        }
    }
    XSync(display, False);
    if (hack.gone) {
        message = "the window went away";
        closeHackWindow(hack);
        return windowUnusable;
    }
    return windowReady;
}

void closeHackWindow(HackWindow& hack)
{
    if (!hack.display)
        return;
    if (hack.own && !hack.gone)
        XDestroyWindow(hack.display, hack.window);
    // Ending by a signal, the process goes next and the connection with it, without
    // the round trip of XCloseDisplay that a grabbed server would hold up.
    if (endSignalCaught())
        XFlush(hack.display);
    else
        XCloseDisplay(hack.display);
    hack = HackWindow{};
}

WindowEvents serveWindowEvents(HackWindow& hack, SaverSession& session)
{
    WindowEvents out = {};
    Display* display = hack.display;
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        // Sent to every client, for no window: the key symbols read below follow it.
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            continue;
        }
        if (event.xany.window != hack.window)
            continue;
        switch (event.type) {
        case ConfigureNotify:
            if (event.xconfigure.width != hack.width || event.xconfigure.height != hack.height) {
                hack.width = event.xconfigure.width;
                hack.height = event.xconfigure.height;
                out.resized = true;
            }
            break;
        case Expose:
            out.exposed = true;
            break;
        case MapNotify:
            hack.unmapped = false;
            break;
        case UnmapNotify:
            hack.unmapped = true;
            break;
        case VisibilityNotify:
            hack.covered = event.xvisibility.state == VisibilityFullyObscured;
            break;
        case DestroyNotify:
            hack.gone = true;
            break;
        case KeyPress:
            noteUserInput(session, isModifierPress(event.xkey) ? UserInput::modifierKey : UserInput::key);
            break;
        case ButtonPress:
            noteUserInput(session, buttonInput(event.xbutton.button));
            break;
        case MotionNotify:
            // The root's coordinates: the window moving under a still pointer is no travel.
            noteUserInput(session, UserInput::pointerAt, event.xmotion.x_root, event.xmotion.y_root);
            break;
        case ClientMessage:
            out.end = out.end || isCloseRequest(hack, event);
            break;
        default:
            break;
        }
    }
    // Iconified or covered, as the Windows saver with the display off: nothing is
    // composed until the window shows again, which exposes it.
    if (noteUnseen(session, windowHidden, hack.own && (hack.unmapped || hack.covered)))
        markSessionWholeFramesChanged(session);
    out.end = out.end || hack.gone;
    return out;
}

void waitForWindowEvents(const HackWindow& hack)
{
    pollfd waits[2] = {{ConnectionNumber(hack.display), POLLIN, 0}, {endSignalDescriptor(), POLLIN, 0}};
    (void)poll(waits, 2, -1);
}
