// What Windows (here: Wine on a multi-monitor X display) says about the monitors,
// written to files for the harness to check; it also detaches and attaches monitors as
// a display control panel does, watches for WM_DISPLAYCHANGE as a saver's window would,
// and paints a known pattern over the virtual screen for screenshots.
//
//   monitor_report report OUT                      the monitors as they are now
//   monitor_report detach WxH+X+Y OUT              detach the monitor with that rectangle;
//                                                  OUT names its device ("device NAME")
//   monitor_report attach DEVICE WxH+X+Y OUT       attach a device with that rectangle
//   monitor_report watch OUT STOP                  a top-level window that logs every
//                                                  WM_DISPLAYCHANGE, until STOP exists
//   monitor_report paint inside|everywhere READY STOP
//
// A report is a list of sections, each "section NAME" ... "end", one fact a line:
//   virtual WxH+X+Y        GetSystemMetrics(SM_*VIRTUALSCREEN)
//   count N                GetSystemMetrics(SM_CMONITORS)
//   monitor WxH+X+Y primary|secondary DEVICE   each in EnumDisplayMonitors order
//   cursor X,Y             GetCursorPos
// report's section is "initial"; detach's and attach's "after" (the screen once the
// change returned); watch's "initial", then "change-1", "change-2"... (the screen as
// each WM_DISPLAYCHANGE's handler finds it, with "displaychange-size WxH", its lParam).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct MonitorEntry {
    RECT rect;
    bool primary;
    std::string device;
};

std::string utf8(const wchar_t* text) {
    char buffer[256] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer - 1, nullptr, nullptr);
    return buffer;
}

std::string geometry(int x, int y, int width, int height) {
    char text[96];
    std::snprintf(text, sizeof text, "%dx%d%+d%+d", width, height, x, y);
    return text;
}

std::string geometry(const RECT& rect) {
    return geometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

BOOL CALLBACK collectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFOEXW info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) {
        return TRUE;
    }
    reinterpret_cast<std::vector<MonitorEntry>*>(list)->push_back(
        {info.rcMonitor, (info.dwFlags & MONITORINFOF_PRIMARY) != 0, utf8(info.szDevice)});
    return TRUE;
}

std::vector<MonitorEntry> listMonitors() {
    std::vector<MonitorEntry> monitors;
    if (!EnumDisplayMonitors(nullptr, nullptr, collectMonitor, reinterpret_cast<LPARAM>(&monitors))) {
        monitors.clear();
    }
    return monitors;
}

// The section's body: what the system metrics and the monitor list say right now.
std::string describeScreen() {
    std::string text = "virtual " +
        geometry(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)) + "\n";
    text += "count " + std::to_string(GetSystemMetrics(SM_CMONITORS)) + "\n";
    for (const MonitorEntry& monitor : listMonitors()) {
        text += "monitor " + geometry(monitor.rect) + (monitor.primary ? " primary " : " secondary ") +
            monitor.device + "\n";
    }
    POINT cursor;
    if (GetCursorPos(&cursor)) {
        text += "cursor " + std::to_string(cursor.x) + "," + std::to_string(cursor.y) + "\n";
    }
    return text;
}

bool writeFile(const char* path, const std::string& text) {
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

bool parseGeometry(const char* text, RECT& rect) {
    int width = 0, height = 0, x = 0, y = 0, used = 0;
    if (std::sscanf(text, "%dx%d%d%d%n", &width, &height, &x, &y, &used) != 4 || text[used] != '\0' ||
        width <= 0 || height <= 0) {
        return false;
    }
    rect = {x, y, x + width, y + height};
    return true;
}

void pumpFor(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    MSG message;
    for (;;) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        const DWORD spent = GetTickCount() - start;
        if (spent >= milliseconds) {
            return;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - spent, QS_ALLINPUT);
    }
}

// --- detach, attach, watch ----------------------------------------------------------

// One change of one monitor, stored and then applied, as the display control panel
// does; Windows then broadcasts WM_DISPLAYCHANGE to every top-level window.
std::string changeMonitor(const wchar_t* device, const RECT& rect) {
    DEVMODEW mode = {};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_POSITION | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPosition.x = rect.left;
    mode.dmPosition.y = rect.top;
    mode.dmPelsWidth = static_cast<DWORD>(rect.right - rect.left);
    mode.dmPelsHeight = static_cast<DWORD>(rect.bottom - rect.top);
    const LONG stored =
        ChangeDisplaySettingsExW(device, &mode, nullptr, CDS_UPDATEREGISTRY | CDS_NORESET, nullptr);
    if (stored != DISP_CHANGE_SUCCESSFUL) {
        return "error storing the mode: " + std::to_string(stored) + "\n";
    }
    const LONG applied = ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr);
    if (applied != DISP_CHANGE_SUCCESSFUL) {
        return "error applying the modes: " + std::to_string(applied) + "\n";
    }
    return "";
}

// A 0x0 mode at the monitor's position detaches it.
int detach(const char* target, const char* outPath) {
    RECT rect;
    if (!parseGeometry(target, rect)) {
        std::fprintf(stderr, "detach: bad monitor %s (want WxH+X+Y)\n", target);
        return 2;
    }
    MONITORINFOEXW info = {};
    info.cbSize = sizeof info;
    const HMONITOR monitor = MonitorFromRect(&rect, MONITOR_DEFAULTTONULL);
    if (!monitor || !GetMonitorInfoW(monitor, &info) || !EqualRect(&info.rcMonitor, &rect)) {
        writeFile(outPath, "error no monitor is exactly " + std::string(target) + "\n");
        return 1;
    }
    const RECT nothing = {rect.left, rect.top, rect.left, rect.top};
    const std::string error = changeMonitor(info.szDevice, nothing);
    writeFile(outPath, "device " + utf8(info.szDevice) + "\n" + error + "section after\n" + describeScreen() + "end\n");
    return error.empty() ? 0 : 1;
}

int attach(const char* device, const char* target, const char* outPath) {
    RECT rect;
    wchar_t name[CCHDEVICENAME] = {};
    if (!parseGeometry(target, rect) || !MultiByteToWideChar(CP_UTF8, 0, device, -1, name, CCHDEVICENAME)) {
        std::fprintf(stderr, "attach: want a device name and WxH+X+Y, not %s %s\n", device, target);
        return 2;
    }
    const std::string error = changeMonitor(name, rect);
    writeFile(outPath, error + "section after\n" + describeScreen() + "end\n");
    return error.empty() ? 0 : 1;
}

struct WatchState {
    std::string log;  // "initial", then a section for every WM_DISPLAYCHANGE
    int changes = 0;
    const char* outPath = nullptr;
};
WatchState watchState;  // the one watching window's record

// Written beside OUT and moved over it, so that a reader never sees half a log.
bool publishLog() {
    const std::string partial = std::string(watchState.outPath) + ".part";
    return writeFile(partial.c_str(), watchState.log) &&
        MoveFileExA(partial.c_str(), watchState.outPath, MOVEFILE_REPLACE_EXISTING);
}

LRESULT CALLBACK watcherProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DISPLAYCHANGE) {
        // What a saver rebuilding here would measure.
        watchState.log += "section change-" + std::to_string(++watchState.changes) + "\n" +
            "displaychange-size " + std::to_string(LOWORD(lParam)) + "x" + std::to_string(HIWORD(lParam)) + "\n" +
            describeScreen() + "end\n";
        publishLog();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A visible top-level pop-up, as a saver's is, logging until STOP exists (or for two
// minutes).
int watch(const char* outPath, const char* stopPath) {
    const wchar_t className[] = L"ZintraMonitorWatcher";
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = watcherProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, className, L"monitor watcher", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64,
        nullptr, nullptr, windowClass.hInstance, nullptr);
    watchState.outPath = outPath;
    watchState.log = "section initial\n" + describeScreen() + (window ? "" : "error no window\n") + "end\n";
    if (!publishLog() || !window) {
        return 1;
    }
    for (int waited = 0; waited < 1200 && GetFileAttributesA(stopPath) == INVALID_FILE_ATTRIBUTES; ++waited) {
        pumpFor(100);
    }
    DestroyWindow(window);
    return 0;
}

// --- paint --------------------------------------------------------------------------

// The harness's test picture: every pixel of the virtual screen its own colour, none of
// them black, so that any shift between the screen and a reference shows. The native
// checker draws the same picture from the same rule.
COLORREF patternColour(int x, int y) {
    const int blue = 0x80 | ((x >> 8) & 15) << 3 | ((y >> 8) & 7);
    return RGB(x & 255, y & 255, blue);
}

struct PaintState {
    HBITMAP picture = nullptr;
    HDC pictureDc = nullptr;
    int width = 0;
    int height = 0;
    bool painted = false;
};
PaintState paintState;  // the one painting window's picture

LRESULT CALLBACK painterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        BitBlt(dc, 0, 0, paintState.width, paintState.height, paintState.pictureDc, 0, 0, SRCCOPY);
        EndPaint(window, &paint);
        GdiFlush();
        paintState.painted = true;
        return 0;
    }
    if (message == WM_ERASEBKGND) {
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Draws the pattern into a 32-bit DIB section of the virtual screen's size, over every
// monitor, or over the whole virtual screen (gaps between monitors included).
bool makePicture(bool everywhere, int left, int top) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = paintState.width;
    info.bmiHeader.biHeight = -paintState.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    paintState.picture = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!paintState.picture) {
        return false;
    }
    const std::vector<MonitorEntry> monitors = listMonitors();
    auto* pixels = static_cast<DWORD*>(bits);
    for (int y = 0; y < paintState.height; ++y) {
        for (int x = 0; x < paintState.width; ++x) {
            const POINT point = {x + left, y + top};
            bool shown = everywhere;
            for (const MonitorEntry& monitor : monitors) {
                shown = shown || PtInRect(&monitor.rect, point);
            }
            const COLORREF colour = shown ? patternColour(x, y) : 0;
            // A DIB pixel is blue, green, red from the low byte up; COLORREF the reverse.
            pixels[static_cast<size_t>(y) * paintState.width + x] =
                GetBValue(colour) | GetGValue(colour) << 8 | static_cast<DWORD>(GetRValue(colour)) << 16;
        }
    }
    paintState.pictureDc = CreateCompatibleDC(nullptr);
    return paintState.pictureDc && SelectObject(paintState.pictureDc, paintState.picture);
}

// Shows the pattern in a topmost pop-up over the virtual screen, writes READY once it
// is painted, and ends when STOP exists (or after a minute).
int paint(const char* where, const char* readyPath, const char* stopPath) {
    const bool everywhere = std::strcmp(where, "everywhere") == 0;
    if (!everywhere && std::strcmp(where, "inside") != 0) {
        std::fprintf(stderr, "paint: want inside or everywhere, not %s\n", where);
        return 2;
    }
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    paintState.width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    paintState.height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (!makePicture(everywhere, left, top)) {
        writeFile(readyPath, "error no picture\n");
        return 1;
    }
    const wchar_t className[] = L"ZintraPatternPainter";
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = painterProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(WS_EX_TOPMOST, className, L"pattern", WS_POPUP | WS_VISIBLE, left, top,
        paintState.width, paintState.height, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) {
        writeFile(readyPath, "error no window\n");
        return 1;
    }
    UpdateWindow(window);
    bool announced = false;
    for (int waited = 0; waited < 600; ++waited) {
        pumpFor(100);
        if (paintState.painted && !announced) {
            announced = writeFile(readyPath, "painted " + geometry(left, top, paintState.width, paintState.height) + "\n");
        }
        if (GetFileAttributesA(stopPath) != INVALID_FILE_ATTRIBUTES) {
            break;
        }
    }
    DestroyWindow(window);
    return announced ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Rectangles in device pixels, whatever the prefix's DPI.
    SetProcessDPIAware();
    if (argc == 3 && std::strcmp(argv[1], "report") == 0) {
        return writeFile(argv[2], "section initial\n" + describeScreen() + "end\n") ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "detach") == 0) {
        return detach(argv[2], argv[3]);
    }
    if (argc == 5 && std::strcmp(argv[1], "attach") == 0) {
        return attach(argv[2], argv[3], argv[4]);
    }
    if (argc == 4 && std::strcmp(argv[1], "watch") == 0) {
        return watch(argv[2], argv[3]);
    }
    if (argc == 5 && std::strcmp(argv[1], "paint") == 0) {
        return paint(argv[2], argv[3], argv[4]);
    }
    std::fprintf(stderr,
        "usage: monitor_report report OUT | detach WxH+X+Y OUT | attach DEVICE WxH+X+Y OUT |\n"
        "       watch OUT STOP | paint inside|everywhere READY STOP\n");
    return 2;
}
