// The monitors a full-screen saver covers: the system's list, primary first, each with
// the scale its DPI asks for.
#include "win32/monitors_win32.h"

namespace {

constexpr UINT classicDpi = 96;

// GetDpiForMonitor's effective DPI; shcore.dll has it from Windows 8.1 on.
using MonitorDpiReader = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

MonitorDpiReader monitorDpiReader()
{
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    return shcore ? reinterpret_cast<MonitorDpiReader>(
                        reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                  : nullptr;
}

struct Listing {
    MonitorArea* monitors;
    int most;
    int count;
    MonitorDpiReader readDpi;
    int32_t fallbackScale;
};

BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, RECT*, LPARAM data)
{
    auto& listing = *reinterpret_cast<Listing*>(data);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info))
        return TRUE;
    UINT dpiX = 0, dpiY = 0;
    const int32_t scale = listing.readDpi && SUCCEEDED(listing.readDpi(monitor, 0, &dpiX, &dpiY))
                              ? scaleForDpi(dpiX)
                              : listing.fallbackScale;
    const MonitorArea area = {info.rcMonitor, scale};
    if (info.dwFlags & MONITORINFOF_PRIMARY) {
        // The primary goes first: it keeps the seed a single monitor has.
        const int kept = listing.count < listing.most ? listing.count : listing.most - 1;
        for (int k = kept; k > 0; --k)
            listing.monitors[k] = listing.monitors[k - 1];
        listing.monitors[0] = area;
        listing.count = kept + 1;
    } else if (listing.count < listing.most) {
        listing.monitors[listing.count++] = area;
    }
    return TRUE;
}

}  // namespace

int (*listMonitors)(MonitorArea* monitors, int most) = systemMonitors;

int32_t systemScale()
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : int(classicDpi);
    if (screen)
        (void)ReleaseDC(nullptr, screen);
    return scaleForDpi(UINT(dpi > 0 ? dpi : int(classicDpi)));
}

int systemMonitors(MonitorArea* monitors, int most)
{
    Listing listing = {monitors, most, 0, monitorDpiReader(), systemScale()};
    if (!EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&listing)))
        return 0;
    return listing.count;
}
