// Where a saver's frame meets GDI: the palette object, the bitmap description, and the
// presentation: each tick only the changed rectangles, the whole frame when painting.
#include "win32/gdi_presenter_win32.h"

#include <cstring>

#include "assets/palette_table.h"
#include "present/pixel_conversion.h"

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

// An RGBQUAD is blue, green, red and a zero byte: the little-endian word 0x00RRGGBB.
constexpr PixelLayout rgbQuadLayout = {4, 0, 0xFF0000u, 0x00FF00u, 0x0000FFu, 0};
static_assert(sizeof(RGBQUAD) == sizeof(uint32_t), "a colour table entry is one word");

void fillColourTable(RGBQUAD* table)
{
    uint32_t words[256];
    (void)buildPixelTable(saverPalette(), rgbQuadLayout, words);
    std::memcpy(table, words, sizeof words);
}

HPALETTE createLogicalPalette()
{
    const SaverPalette& palette = saverPalette();
    struct {
        WORD version;
        WORD entryCount;
        PALETTEENTRY entries[256];
    } record = {0x300, 256, {}};
    for (int k = 0; k < 256; ++k)
        record.entries[k] = PALETTEENTRY{palette[k][0], palette[k][1], palette[k][2],
                                         paletteTable[4 * k + 3]};  // the stored flags
    return CreatePalette(reinterpret_cast<const LOGPALETTE*>(&record));
}

// Selects and realizes the palette; it only matters on 256-colour displays.
void selectPresenterPalette(const GdiPresenter& gdi, HDC deviceContext)
{
    (void)SelectPalette(deviceContext, gdi.palette, FALSE);
    (void)RealizePalette(deviceContext);
}

// One rectangle of the frame, one to one. The header is pointed at the rectangle's
// first row for the call, so GDI reads a plain top-down bitmap of its rows whatever
// its own rules for the source origin of top-down bitmaps are.
// Enlarged, each frame pixel becomes a block of whole device pixels, no smoothing.
bool blitFrameRows(GdiPresenter& gdi, const FrameView& frame, HDC deviceContext, const ChangedRect& r)
{
    BITMAPINFOHEADER& header = gdi.bitmap.header;
    const LONG wholeHeight = header.biHeight;
    const DWORD wholeSize = header.biSizeImage;
    const int32_t rows = r.bottom - r.top;
    const int32_t columns = r.right - r.left;
    const int32_t s = gdi.scale;
    header.biHeight = -rows;
    header.biSizeImage = DWORD(frame.pitch) * DWORD(rows);
    const uint8_t* bits = frame.pixels + size_t(r.top) * size_t(frame.pitch);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(&gdi.bitmap);
    int lines;
    if (s == 1) {
        lines = SetDIBitsToDevice(deviceContext, gdi.origin.x + r.left, gdi.origin.y + r.top, DWORD(columns),
                                  DWORD(rows), r.left, 0, 0, UINT(rows), bits, info, DIB_RGB_COLORS);
    } else {
        (void)SetStretchBltMode(deviceContext, COLORONCOLOR);
        lines = StretchDIBits(deviceContext, gdi.origin.x + r.left * s, gdi.origin.y + r.top * s, columns * s, rows * s,
                              r.left, 0, columns, rows, bits, info, DIB_RGB_COLORS, SRCCOPY);
    }
    header.biHeight = wholeHeight;
    header.biSizeImage = wholeSize;
    return lines != 0;
}

// Keeps an enlarged frame's last blocks inside the instance's area; one to one, the
// frame fits the area exactly and no clip is needed. Answers what restoreClip takes.
int clipToArea(const GdiPresenter& gdi, HDC deviceContext)
{
    if (gdi.scale == 1)
        return 0;
    const int saved = SaveDC(deviceContext);
    (void)IntersectClipRect(deviceContext, gdi.area.left, gdi.area.top, gdi.area.right, gdi.area.bottom);
    return saved;
}

void restoreClip(HDC deviceContext, int saved)
{
    if (saved)
        (void)RestoreDC(deviceContext, saved);
}

bool stretchWholeFrame(const GdiPresenter& gdi, const FrameView& frame, HDC deviceContext)
{
    // The default mode ANDs the pixels a shrink drops, which darkens the picture
    // and loses its small features; halftone averages them.
    (void)SetStretchBltMode(deviceContext, HALFTONE);
    (void)SetBrushOrgEx(deviceContext, 0, 0, nullptr);
    return StretchDIBits(deviceContext, gdi.origin.x, gdi.origin.y, frame.clientWidth * gdi.scale,
                         frame.clientHeight * gdi.scale, 0, 0, frame.width, frame.height,
                         frame.pixels, reinterpret_cast<const BITMAPINFO*>(&gdi.bitmap), DIB_RGB_COLORS,
                         SRCCOPY) != 0;
}

}  // namespace

void createPresenter(GdiPresenter& gdi, const Saver& saver, HWND window, RECT area, int32_t scale)
{
    gdi.frameComposed = false;
    gdi.origin = POINT{area.left, area.top};
    gdi.scale = scale;
    gdi.area = area;
    gdi.palette = createLogicalPalette();

    HDC deviceContext = GetDC(window);
    const FrameView frame = saverFrame(saver);
    BITMAPINFOHEADER header;
    fillFrameHeader(header, frame);
    gdi.bitmap.header = header;
    HBITMAP probe = CreateDIBitmap(deviceContext, &header, 0, nullptr, nullptr, DIB_RGB_COLORS);
    // Let the platform complete the description; the colour table is ours afterwards.
    (void)GetDIBits(deviceContext, probe, 0, UINT(frame.height), nullptr, reinterpret_cast<BITMAPINFO*>(&gdi.bitmap),
                    DIB_RGB_COLORS);
    fillColourTable(gdi.bitmap.colours);
    (void)DeleteObject(probe);
    (void)ReleaseDC(window, deviceContext);
}

void releasePresenter(GdiPresenter& gdi, HWND window)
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

bool presentFrame(GdiPresenter& gdi, Saver& saver, HDC deviceContext)
{
    selectPresenterPalette(gdi, deviceContext);
    const FrameView frame = saverFrame(saver);
    const int saved = clipToArea(gdi, deviceContext);
    bool shown = true;
    if (frame.stretched) {
        shown = stretchWholeFrame(gdi, frame, deviceContext);
    } else {
        const ChangedRect* rects = nullptr;
        const int32_t count = changedFrame(saver, ChangedShape::mergedBoxes, &rects);
        for (int32_t i = 0; i < count; ++i) {
            shown = blitFrameRows(gdi, frame, deviceContext, rects[i]) && shown;
            // A window surface that gathers its drawing until the thread goes idle would
            // send the box around all the rectangles; looking at the queue (and asking for
            // nothing) lets it send each one now. Elsewhere it is a cheap no-op.
            (void)GetQueueStatus(0);
        }
    }
    restoreClip(deviceContext, saved);
    return shown;
}

void presentWholeFrame(GdiPresenter& gdi, const Saver& saver, HDC deviceContext)
{
    selectPresenterPalette(gdi, deviceContext);
    const FrameView frame = saverFrame(saver);
    const int saved = clipToArea(gdi, deviceContext);
    if (frame.stretched)
        (void)stretchWholeFrame(gdi, frame, deviceContext);
    else
        (void)blitFrameRows(gdi, frame, deviceContext, ChangedRect{0, 0, frame.width, frame.height});
    restoreClip(deviceContext, saved);
}

void showTick(GdiPresenter& gdi, Saver& saver, HWND window)
{
    gdi.frameComposed = true;
    HDC deviceContext = GetDC(window);
    // A tick the screen did not take leaves it behind by more than this tick's areas.
    if (!deviceContext || !presentFrame(gdi, saver, deviceContext))
        markWholeFrameChanged(saver);
    if (deviceContext)
        (void)ReleaseDC(window, deviceContext);
}

void paintFrame(GdiPresenter& gdi, const Saver& saver, HDC deviceContext)
{
    if (saverFrame(saver).pixels && gdi.frameComposed)
        presentWholeFrame(gdi, saver, deviceContext);
}
