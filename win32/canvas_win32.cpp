// Where a saver's frame meets GDI: the palette object, the bitmap description, and the
// presentation: each tick only the changed rectangles, the whole frame when painting.
#include "win32/canvas_win32.h"

#include "assets/palette_table.h"

namespace {

// The bitmap header of the whole frame, before the device completes it.
void fillFrameHeader(BITMAPINFOHEADER& header, const FrameView& frame)
{
    header = BITMAPINFOHEADER{};
    header.biSize = sizeof header;
    header.biWidth = frame.width;
    header.biHeight = -frame.height;  // top row first
    header.biPlanes = 1;
    header.biBitCount = 8;
    header.biCompression = BI_RGB;
    header.biSizeImage = DWORD(frame.pitch) * DWORD(frame.height);  // padded rows
}

void fillColourTable(RGBQUAD* table, const Saver& saver)
{
    for (int k = 0; k < 256; ++k)
        table[k] = RGBQUAD{saver.palette[k][2], saver.palette[k][1], saver.palette[k][0], 0};
}

HPALETTE createLogicalPalette(const Saver& saver)
{
    struct {
        WORD version;
        WORD entryCount;
        PALETTEENTRY entries[256];
    } record = {0x300, 256, {}};
    for (int k = 0; k < 256; ++k)
        record.entries[k] = PALETTEENTRY{saver.palette[k][0], saver.palette[k][1], saver.palette[k][2],
                                         paletteTable[4 * k + 3]};  // the stored flags
    return CreatePalette(reinterpret_cast<const LOGPALETTE*>(&record));
}

// Selects and realizes the palette; it only matters on 256-colour displays.
void selectCanvasPalette(const GdiCanvas& gdi, HDC deviceContext)
{
    (void)SelectPalette(deviceContext, gdi.palette, FALSE);
    (void)RealizePalette(deviceContext);
}

// One rectangle of the frame, one to one. The header is pointed at the rectangle's
// first row for the call, so GDI reads a plain top-down bitmap of its rows whatever
// its own rules for the source origin of top-down bitmaps are.
bool blitFrameRows(GdiCanvas& gdi, const FrameView& frame, HDC deviceContext, const ChangedRect& r)
{
    BITMAPINFOHEADER& header = gdi.bitmap.header;
    const LONG wholeHeight = header.biHeight;
    const DWORD wholeSize = header.biSizeImage;
    const int32_t rows = r.bottom - r.top;
    header.biHeight = -rows;
    header.biSizeImage = DWORD(frame.pitch) * DWORD(rows);
    const int lines = SetDIBitsToDevice(deviceContext, r.left, r.top, DWORD(r.right - r.left), DWORD(rows), r.left, 0, 0,
                                        UINT(rows), frame.pixels + size_t(r.top) * size_t(frame.pitch),
                                        reinterpret_cast<const BITMAPINFO*>(&gdi.bitmap), DIB_RGB_COLORS);
    header.biHeight = wholeHeight;
    header.biSizeImage = wholeSize;
    return lines != 0;
}

bool stretchWholeFrame(const GdiCanvas& gdi, const FrameView& frame, HDC deviceContext)
{
    // The default mode ANDs the pixels a shrink drops, which darkens the picture
    // and loses its small features; halftone averages them.
    (void)SetStretchBltMode(deviceContext, HALFTONE);
    (void)SetBrushOrgEx(deviceContext, 0, 0, nullptr);
    return StretchDIBits(deviceContext, 0, 0, frame.clientWidth, frame.clientHeight, 0, 0, frame.width, frame.height,
                         frame.pixels, reinterpret_cast<const BITMAPINFO*>(&gdi.bitmap), DIB_RGB_COLORS,
                         SRCCOPY) != 0;
}

}  // namespace

void createCanvas(GdiCanvas& gdi, const Saver& saver, HWND window)
{
    gdi.frameComposed = false;
    gdi.palette = createLogicalPalette(saver);

    HDC deviceContext = GetDC(window);
    const FrameView frame = saverFrame(saver);
    BITMAPINFOHEADER header;
    fillFrameHeader(header, frame);
    gdi.bitmap.header = header;
    HBITMAP probe = CreateDIBitmap(deviceContext, &header, 0, nullptr, nullptr, DIB_RGB_COLORS);
    // Let the platform complete the description; the colour table is ours afterwards.
    (void)GetDIBits(deviceContext, probe, 0, UINT(frame.height), nullptr, reinterpret_cast<BITMAPINFO*>(&gdi.bitmap),
                    DIB_RGB_COLORS);
    fillColourTable(gdi.bitmap.colours, saver);
    (void)DeleteObject(probe);
    (void)ReleaseDC(window, deviceContext);
}

void releaseCanvas(GdiCanvas& gdi, HWND window)
{
    if (!gdi.palette)
        return;
    // A palette still selected into the window's own device context cannot go.
    HDC deviceContext = GetDC(window);
    if (deviceContext) {
        (void)SelectPalette(deviceContext, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
        (void)ReleaseDC(window, deviceContext);
    }
    (void)DeleteObject(gdi.palette);
    gdi.palette = nullptr;
}

bool presentFrame(GdiCanvas& gdi, Saver& saver, HDC deviceContext)
{
    selectCanvasPalette(gdi, deviceContext);
    const FrameView frame = saverFrame(saver);
    if (frame.stretched)
        return stretchWholeFrame(gdi, frame, deviceContext);
    const ChangedRect* rects = nullptr;
    const int32_t count = changedFrameRects(saver, &rects);
    bool shown = true;
    for (int32_t i = 0; i < count; ++i) {
        shown = blitFrameRows(gdi, frame, deviceContext, rects[i]) && shown;
        // A window surface that gathers its drawing until the thread goes idle would
        // send the box around all the rectangles; looking at the queue (and asking for
        // nothing) lets it send each one now. Elsewhere it is a cheap no-op.
        (void)GetQueueStatus(0);
    }
    return shown;
}

void presentWholeFrame(GdiCanvas& gdi, const Saver& saver, HDC deviceContext)
{
    selectCanvasPalette(gdi, deviceContext);
    const FrameView frame = saverFrame(saver);
    if (frame.stretched)
        (void)stretchWholeFrame(gdi, frame, deviceContext);
    else
        (void)blitFrameRows(gdi, frame, deviceContext, ChangedRect{0, 0, frame.width, frame.height});
}

void renderFrame(GdiCanvas& gdi, Saver& saver, HWND window)
{
    if (!saver.canvas.framePixels)
        return;  // a rebuild failed and the window is going
    composeNextFrame(saver);
    gdi.frameComposed = true;
    HDC deviceContext = GetDC(window);
    // A tick the screen did not take leaves it behind by more than this tick's areas.
    if (!deviceContext || !presentFrame(gdi, saver, deviceContext))
        markWholeFrameChanged(saver);
    if (deviceContext)
        (void)ReleaseDC(window, deviceContext);
}

void paintWindow(GdiCanvas& gdi, const Saver& saver, HWND window)
{
    PAINTSTRUCT paint;
    HDC deviceContext = BeginPaint(window, &paint);
    // Before the first tick the frame holds nothing to show; the window's own
    // background stands until then.
    if (deviceContext && saver.canvas.framePixels && gdi.frameComposed)
        presentWholeFrame(gdi, saver, deviceContext);
    (void)EndPaint(window, &paint);
}
