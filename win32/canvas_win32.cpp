// Where the canvas meets GDI: the palette object, the bitmap description, and the
// presentation: each tick only the changed rectangles, the whole frame when painting.
#include "win32/canvas_win32.h"

#include <cstddef>

#include "engine/canvas.h"
#include "engine/changed_area.h"

static_assert(offsetof(PaletteRecord, entries) == offsetof(LOGPALETTE, palPalEntry),
              "the palette record must be laid out as a LOGPALETTE");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the frame block starts with a 40-byte header");

// A tick has put a frame into framePixels since the canvas was made.
static bool frameComposed = false;

void createCanvas(HWND window)
{
    frameComposed = false;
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

// Selects and realizes the palette; it only matters on 256-colour displays.
static void selectCanvasPalette(HDC deviceContext)
{
    (void)SelectPalette(deviceContext, static_cast<HPALETTE>(canvas.palette), FALSE);
    (void)RealizePalette(deviceContext);
}

// One rectangle of the frame, one to one. The header is pointed at the rectangle's
// first row for the call, so GDI reads a plain top-down bitmap of its rows whatever
// its own rules for the source origin of top-down bitmaps are.
static bool blitFrameRows(HDC deviceContext, const ChangedRect& r)
{
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(canvas.frameBlock);
    const LONG wholeHeight = header->biHeight;
    const DWORD wholeSize = header->biSizeImage;
    const int32_t rows = r.bottom - r.top;
    header->biHeight = -rows;
    header->biSizeImage = DWORD(canvas.pitch) * DWORD(rows);
    const int lines = SetDIBitsToDevice(deviceContext, r.left, r.top, DWORD(r.right - r.left), DWORD(rows), r.left, 0, 0,
                                        UINT(rows), canvas.framePixels + size_t(r.top) * size_t(canvas.pitch),
                                        reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS);
    header->biHeight = wholeHeight;
    header->biSizeImage = wholeSize;
    return lines != 0;
}

static bool stretchWholeFrame(HDC deviceContext)
{
    // The default mode ANDs the pixels a shrink drops, which darkens the picture
    // and loses its small features; halftone averages them.
    (void)SetStretchBltMode(deviceContext, HALFTONE);
    (void)SetBrushOrgEx(deviceContext, 0, 0, nullptr);
    return StretchDIBits(deviceContext, 0, 0, canvas.clientWidth, canvas.clientHeight, 0, 0, canvas.width,
                         canvas.height, canvas.framePixels, reinterpret_cast<const BITMAPINFO*>(canvas.frameBlock),
                         DIB_RGB_COLORS, SRCCOPY) != 0;
}

bool presentFrame(HDC deviceContext)
{
    selectCanvasPalette(deviceContext);
    if (canvas.stretched)
        return stretchWholeFrame(deviceContext);
    const ChangedRect* rects = nullptr;
    const int32_t count = changedRects(&rects);
    bool shown = true;
    for (int32_t i = 0; i < count; ++i) {
        shown = blitFrameRows(deviceContext, rects[i]) && shown;
        // A window surface that gathers its drawing until the thread goes idle would
        // send the box around all the rectangles; looking at the queue (and asking for
        // nothing) lets it send each one now. Elsewhere it is a cheap no-op.
        (void)GetQueueStatus(0);
    }
    return shown;
}

void presentWholeFrame(HDC deviceContext)
{
    selectCanvasPalette(deviceContext);
    if (canvas.stretched)
        (void)stretchWholeFrame(deviceContext);
    else
        (void)blitFrameRows(deviceContext, ChangedRect{0, 0, canvas.width, canvas.height});
}

void renderFrame(HWND window)
{
    if (!canvas.frameBlock)
        return;  // a rebuild failed and the window is going
    composeFrame();
    frameComposed = true;
    HDC deviceContext = GetDC(window);
    // A tick the screen did not take leaves it behind by more than this tick's areas.
    if (!deviceContext || !presentFrame(deviceContext))
        markWholeFrameChanged();
    if (deviceContext)
        (void)ReleaseDC(window, deviceContext);
}

void paintWindow(HWND window)
{
    PAINTSTRUCT paint;
    HDC deviceContext = BeginPaint(window, &paint);
    // Before the first tick the frame holds nothing to show; the window's own
    // background stands until then.
    if (deviceContext && canvas.frameBlock && frameComposed)
        presentWholeFrame(deviceContext);
    (void)EndPaint(window, &paint);
}
