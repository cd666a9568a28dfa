// Places the settings dialog.
#include "win32/dialog_layout_win32.h"

namespace {

// The position that puts a span of the given size over the middle of [from, to),
// moved back inside [low, high) as far as it fits.
LONG centredStart(LONG size, LONG from, LONG to, LONG low, LONG high)
{
    LONG start = from + ((to - from) - size) / 2;
    if (start + size > high)
        start = high - size;
    return start < low ? low : start;
}

}  // namespace

void centreDialog(HWND dialog)
{
    HWND owner = GetWindow(dialog, GW_OWNER);
    const bool overOwner = owner && IsWindowVisible(owner) && !IsIconic(owner);
    HMONITOR monitor;
    if (overOwner) {
        monitor = MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST);
    } else {
        POINT pointer = {};
        (void)GetCursorPos(&pointer);
        monitor = MonitorFromPoint(pointer, MONITOR_DEFAULTTOPRIMARY);
    }
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info))
        (void)SystemParametersInfoW(SPI_GETWORKAREA, 0, &info.rcWork, 0);
    const RECT work = info.rcWork;
    RECT around = work;
    if (overOwner)
        (void)GetWindowRect(owner, &around);
    RECT box = {};
    (void)GetWindowRect(dialog, &box);
    const LONG width = box.right - box.left;
    const LONG height = box.bottom - box.top;
    const LONG x = centredStart(width, around.left, around.right, work.left, work.right);
    const LONG y = centredStart(height, around.top, around.bottom, work.top, work.bottom);
    (void)SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
