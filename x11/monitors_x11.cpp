// The monitors of an X screen: RandR 1.5's monitor list, else Xinerama's heads.
#include "x11/monitors_x11.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include "x11/resource_dpi.h"

namespace {

int randrMonitors(Display* display, uint32_t dpi, ListedMonitor* monitors, int most)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
        major < 1 || (major == 1 && minor < 5))
        return -1;
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    if (!info)
        return -1;
    int listed = 0;
    for (int k = 0; k < count && listed < most; ++k)
        monitors[listed++] =
            ListedMonitor{{info[k].x, info[k].y, info[k].width, info[k].height}, dpi, info[k].primary != 0};
    XRRFreeMonitors(info);
    return listed;
}

int xineramaMonitors(Display* display, uint32_t dpi, ListedMonitor* monitors, int most)
{
    int eventBase = 0, errorBase = 0;
    if (!XineramaQueryExtension(display, &eventBase, &errorBase) || !XineramaIsActive(display))
        return 0;
    int count = 0;
    XineramaScreenInfo* heads = XineramaQueryScreens(display, &count);
    if (!heads)
        return 0;
    int listed = 0;
    for (int k = 0; k < count && listed < most; ++k)
        monitors[listed++] =
            ListedMonitor{{heads[k].x_org, heads[k].y_org, heads[k].width, heads[k].height}, dpi, false};
    XFree(heads);
    return listed;
}

}  // namespace

int listScreenMonitors(Display* display, uint32_t dpi, ListedMonitor* monitors, int most)
{
    const int listed = randrMonitors(display, dpi, monitors, most);
    return listed >= 0 ? listed : xineramaMonitors(display, dpi, monitors, most);
}

uint32_t resourceDpi(Display* display)
{
    const uint32_t dpi = dpiFromResources(XResourceManagerString(display));
    return dpi ? dpi : classicDpi;
}
