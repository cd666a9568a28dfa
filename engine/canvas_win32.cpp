// Where the canvas meets GDI: the palette object, the bitmap description, the blit.
#include "engine/canvas_win32.h"

#include <cstddef>

#include "engine/canvas.h"

static_assert(offsetof(PaletteRecord, entries) == offsetof(LOGPALETTE, palPalEntry),
              "the palette record must be laid out as a LOGPALETTE");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the frame block starts with a 40-byte header");

void createCanvas(HWND window)
{
    canvas.palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(canvas.paletteRecord));

    HDC deviceContext = GetDC(window);
    BITMAPINFOHEADER header;
    fillFrameHeader(reinterpret_cast<uint8_t*>(&header));
    HBITMAP probe = CreateDIBitmap(deviceContext, &header, 0, nullptr, nullptr, DIB_RGB_COLORS);
    // Let the platform complete the description; the colour table is ours afterwards.
    (void)GetDIBits(deviceContext, probe, 0, UINT(canvas.height), nullptr,
                    reinterpret_cast<BITMAPINFO*>(canvas.frameBlock), DIB_RGB_COLORS);
    fillColourTable();
    (void)DeleteObject(probe);
    (void)ReleaseDC(window, deviceContext);
}

void releaseCanvas(HWND window)
{
    if (!canvas.palette)
        return;
    // A palette still selected into the window's own device context cannot go.
    HDC deviceContext = GetDC(window);
    if (deviceContext) {
        (void)SelectPalette(deviceContext, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
        (void)ReleaseDC(window, deviceContext);
    }
    (void)DeleteObject(static_cast<HPALETTE>(canvas.palette));
    canvas.palette = nullptr;
}

void presentFrame(HDC deviceContext)
{
    (void)SelectPalette(deviceContext, static_cast<HPALETTE>(canvas.palette), FALSE);
    (void)RealizePalette(deviceContext);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(canvas.frameBlock);
    if (canvas.stretched) {
        // The default mode ANDs the pixels a shrink drops, which darkens the picture
        // and loses its small features; halftone averages them.
        (void)SetStretchBltMode(deviceContext, HALFTONE);
        (void)SetBrushOrgEx(deviceContext, 0, 0, nullptr);
        (void)StretchDIBits(deviceContext, 0, 0, canvas.clientWidth, canvas.clientHeight, 0, 0, canvas.width,
                            canvas.height, canvas.framePixels, info, DIB_RGB_COLORS, SRCCOPY);
    } else {
        (void)SetDIBitsToDevice(deviceContext, 0, 0, DWORD(canvas.width), DWORD(canvas.height), 0, 0, 0,
                                UINT(canvas.height), canvas.framePixels, info, DIB_RGB_COLORS);
    }
}

void renderFrame(HWND window)
{
    if (!canvas.frameBlock)
        return;  // a rebuild failed and the window is going
    HDC deviceContext = GetDC(window);
    composeFrame();
    presentFrame(deviceContext);
    (void)ReleaseDC(window, deviceContext);
}
