// The whole-process check's baseline: a full-screen window that hands the screen one
// unchanging 8-bit picture of its size every 16 ms, as a saver that only presents would.
#include <windows.h>

#include <cstdint>
#include <cstdlib>

namespace {
// Filled by makePicture before the window exists, then only read by the timer message.
struct {
    BITMAPINFO* info;
    uint8_t* pixels;
    int width;
    int height;
} picture;

LRESULT CALLBACK presentOnlyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER: {
        HDC deviceContext = GetDC(window);
        (void)SetDIBitsToDevice(deviceContext, 0, 0, DWORD(picture.width), DWORD(picture.height), 0, 0, 0,
                                UINT(picture.height), picture.pixels, picture.info, DIB_RGB_COLORS);
        (void)ReleaseDC(window, deviceContext);
        return 0;
    }
    case WM_DESTROY:
        // Ends the message loop in WinMain and supplies its exit code.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Grey ramps on black: any picture does, as long as it never changes.
bool makePicture(int width, int height)
{
    // DIB rows take a multiple of four bytes: a width of 1366 gives a pitch of 1368.
    const int pitch = (width + 3) & ~3;
    picture.width = width;
    picture.height = height;
    // One block for the header and the 256 colours that must follow it directly.
    picture.info = static_cast<BITMAPINFO*>(std::calloc(1, sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)));
    // Zeroed memory leaves the odd rows, which the loop below skips, black.
    picture.pixels = static_cast<uint8_t*>(std::calloc(size_t(pitch), size_t(height)));
    if (!picture.info || !picture.pixels)
        return false;
    BITMAPINFOHEADER& header = picture.info->bmiHeader;
    header.biSize = sizeof header;
    header.biWidth = width;
    // A negative height makes the rows run from the top down, so row 0 is the top one.
    header.biHeight = -height;
    header.biPlanes = 1;
    header.biBitCount = 8;
    header.biCompression = BI_RGB;
    header.biSizeImage = DWORD(pitch * height);
    for (int k = 0; k < 256; ++k)
        picture.info->bmiColors[k] = RGBQUAD{BYTE(k), BYTE(k), BYTE(k), 0};
    // The cast wraps at 256: x = 300 in row 2 gives 302 - 256 = 46, which the colour table shows
    // as grey 46.
    for (int y = 0; y < height; y += 2)
        for (int x = 0; x < width; ++x)
            picture.pixels[size_t(y) * size_t(pitch) + size_t(x)] = uint8_t(x + y);
    return true;
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // Device pixels at any DPI, as the saver's manifest asks: the screen's whole size.
    (void)SetProcessDPIAware();
    // The virtual screen spans all monitors, so left and top can be negative.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // Comes before the window, whose timer message draws from the picture.
    if (!makePicture(width, height))
        return 1;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = presentOnlyProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"PresentOnly";
    if (!RegisterClassW(&windowClass))
        return 1;
    HWND window = CreateWindowExW(WS_EX_TOPMOST, L"PresentOnly", L"Present only", WS_POPUP | WS_VISIBLE, left, top,
                                  width, height, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    (void)ShowCursor(FALSE);
    (void)SetTimer(window, 1, 16, nullptr);
    MSG message;
    // Ends on WM_QUIT, which gives 0, and also on an error, which gives -1.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return int(message.wParam);
}
