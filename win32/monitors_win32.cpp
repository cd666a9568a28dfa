// The monitors a full-screen saver covers: the system's list, the primary marked, each
// with its DPI.
#include "win32/monitors_win32.h"

namespace {

// GetDpiForMonitor's effective DPI; shcore.dll has it from Windows 8.1 on.
using MonitorDpiReader = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

// Looked up at run time, so systems without the function still work: null makes addMonitor use the
// fallback DPI. The library stays loaded because the returned pointer needs it.
MonitorDpiReader monitorDpiReader()
{
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    return shcore ? reinterpret_cast<MonitorDpiReader>(
                        reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                  : nullptr;
}

struct Listing {
    ListedMonitor* monitors;
    int most;
    int count;
    MonitorDpiReader readDpi;
    uint32_t fallbackDpi;
};

// Answers TRUE even for a monitor it cannot read, since FALSE would stop the enumeration and make
// systemMonitors answer 0.
BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, RECT*, LPARAM data)
{
    auto& listing = *reinterpret_cast<Listing*>(data);
    MONITORINFO info = {};
    // GetMonitorInfoW fails unless the size is set first.
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info))
        return TRUE;
    UINT dpiX = 0, dpiY = 0;
    const uint32_t dpi = listing.readDpi && SUCCEEDED(listing.readDpi(monitor, 0, &dpiX, &dpiY)) && dpiX > 0
                             ? uint32_t(dpiX)
                             : listing.fallbackDpi;
    const RECT& r = info.rcMonitor;
    const bool primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    const ListedMonitor area = {{r.left, r.top, r.right - r.left, r.bottom - r.top}, dpi, primary};
    // With room for 2 and the primary listed third, the primary replaces entry 1 and count stays
    // 2.
    if (listing.count < listing.most)
        listing.monitors[listing.count++] = area;
    else if (primary)
        listing.monitors[listing.most - 1] = area;  // a full list still keeps the primary
    return TRUE;
}

}  // namespace

uint32_t systemDpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : int(classicDpi);
    if (screen)
        (void)ReleaseDC(nullptr, screen);
    // Never answers 0, even without a screen context.
    return dpi > 0 ? uint32_t(dpi) : classicDpi;
}

int systemMonitors(ListedMonitor* monitors, int most)
{
    Listing listing = {monitors, most, 0, monitorDpiReader(), systemDpi()};
    // The callback runs before this call returns, so listing can live on the stack.
    if (!EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&listing)))
        return 0;
    return listing.count;
}

RECT systemVirtualScreen()
{
    // The origin is negative when a monitor lies left of the primary: left -1920 and width 3840
    // give right 1920.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return RECT{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}
