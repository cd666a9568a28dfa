// Places the settings dialog and fits its bitmap and spin control to its DPI.
#include "win32/dialog_layout_win32.h"

namespace {

constexpr UINT baseDpi = 96;

RECT rectInParent(HWND window)
{
    RECT rect = {};
    (void)GetWindowRect(window, &rect);
    (void)MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The position that puts a span of the given size over the middle of [from, to),
// moved back inside [low, high) as far as it fits.
LONG centredStart(LONG size, LONG from, LONG to, LONG low, LONG high)
{
    LONG start = from + ((to - from) - size) / 2;
    if (start + size > high)
        start = high - size;
    return start < low ? low : start;
}

template <typename Function>
Function user32Function(const char* name)
{
    HMODULE user = GetModuleHandleW(L"user32.dll");
    return user ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user, name))) : nullptr;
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

UINT dialogDpi(HWND dialog)
{
    // Windows 10 1607 and later know each window's DPI; older ones have one for the screen.
    using WindowDpi = UINT(WINAPI*)(HWND);
    if (const auto windowDpi = user32Function<WindowDpi>("GetDpiForWindow")) {
        const UINT dpi = windowDpi(dialog);
        if (dpi)
            return dpi;
    }
    HDC screen = GetDC(dialog);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        (void)ReleaseDC(dialog, screen);
    return dpi > 0 ? UINT(dpi) : baseDpi;
}

HBITMAP scalePictureToDpi(HWND picture, HINSTANCE instance, int bitmapId, UINT dpi)
{
    HBITMAP original =
        static_cast<HBITMAP>(LoadImageW(instance, MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    BITMAP size = {};
    if (!original || !GetObjectW(original, sizeof size, &size)) {
        if (original)
            (void)DeleteObject(original);
        return nullptr;
    }
    const int width = MulDiv(size.bmWidth, int(dpi), baseDpi);
    const int height = MulDiv(size.bmHeight, int(dpi), baseDpi);
    HDC screen = GetDC(picture);
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    HBITMAP scaled = screen ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    bool drawn = false;
    if (from && to && scaled) {
        const HGDIOBJ oldFrom = SelectObject(from, original);
        const HGDIOBJ oldTo = SelectObject(to, scaled);
        // At a whole factor COLORONCOLOR repeats every pixel exactly; between them
        // HALFTONE averages the pixels each new one covers.
        const bool wholeFactor = dpi % baseDpi == 0;
        (void)SetStretchBltMode(to, wholeFactor ? COLORONCOLOR : HALFTONE);
        (void)SetBrushOrgEx(to, 0, 0, nullptr);
        drawn = StretchBlt(to, 0, 0, width, height, from, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY) != FALSE;
        (void)SelectObject(from, oldFrom);
        (void)SelectObject(to, oldTo);
    }
    if (to)
        (void)DeleteDC(to);
    if (from)
        (void)DeleteDC(from);
    if (screen)
        (void)ReleaseDC(picture, screen);
    (void)DeleteObject(original);
    if (!drawn) {
        if (scaled)
            (void)DeleteObject(scaled);
        return nullptr;
    }
    // The control sizes itself to the new bitmap and hands back the one it showed.
    const HGDIOBJ replaced = reinterpret_cast<HGDIOBJ>(
        SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(scaled)));
    if (replaced && replaced != scaled)
        (void)DeleteObject(replaced);
    return scaled;
}

void fitSpinToField(HWND spin, HWND field, UINT dpi)
{
    using MetricsForDpi = int(WINAPI*)(int, UINT);
    const auto metricsForDpi = user32Function<MetricsForDpi>("GetSystemMetricsForDpi");
    // Before Windows 10 every window has the screen's DPI, which the plain call measures at.
    const int width = metricsForDpi ? metricsForDpi(SM_CXVSCROLL, dpi) : GetSystemMetrics(SM_CXVSCROLL);
    if (width <= 0)
        return;
    const RECT fieldRect = rectInParent(field);
    const RECT spinRect = rectInParent(spin);
    // The spin keeps its right edge and the overlap with the field's border it chose.
    const LONG overlap = fieldRect.right - spinRect.left;
    const LONG left = spinRect.right - width;
    const LONG height = fieldRect.bottom - fieldRect.top;
    (void)SetWindowPos(spin, nullptr, left, fieldRect.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    (void)SetWindowPos(field, nullptr, 0, 0, left + overlap - fieldRect.left, height,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
