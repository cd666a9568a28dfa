// What names our own window to window managers, taskbars and switchers: its title,
// class, machine, process and icon.
#include "x11/window_properties_x11.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "x11/window_icon.h"

namespace {

void setUtf8(Display* display, Window window, const char* property, const char* text)
{
    (void)XChangeProperty(display, window, XInternAtom(display, property, False),
                          XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(text), int(std::strlen(text)));
}

// Format-32 properties travel as longs on the client side, whatever their size.
void setCardinals(Display* display, Window window, const char* property, const std::vector<unsigned long>& values)
{
    (void)XChangeProperty(display, window, XInternAtom(display, property, False), XA_CARDINAL, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(values.data()), int(values.size()));
}

}  // namespace

void describeOwnWindow(Display* display, Window window)
{
    // Xlib takes these as writable strings, though it writes none of them.
    char title[] = "Zintra";
    char resourceName[] = "zintra";
    char resourceClass[] = "Zintra";
    XTextProperty name;
    char* list[] = {title};
    const bool named = XStringListToTextProperty(list, 1, &name) != 0;
    XWMHints hints = {};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XClassHint classHint = {resourceName, resourceClass};
    // Also WM_CLIENT_MACHINE, from the host name, which _NET_WM_PID needs beside it.
    XSetWMProperties(display, window, named ? &name : nullptr, named ? &name : nullptr, nullptr, 0, nullptr, &hints,
                     &classHint);
    if (named)
        XFree(name.value);
    setUtf8(display, window, "_NET_WM_NAME", title);
    setUtf8(display, window, "_NET_WM_ICON_NAME", title);
    setCardinals(display, window, "_NET_WM_PID", {static_cast<unsigned long>(getpid())});
    std::vector<unsigned long> icon = {windowIconWidth, windowIconHeight};
    for (uint32_t i = 0; i < windowIconWidth * windowIconHeight; ++i)
        icon.push_back(windowIconPixels[i]);
    setCardinals(display, window, "_NET_WM_ICON", icon);
}
