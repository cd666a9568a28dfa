// The 8-bit indexed canvas: its size rule, buffers, background and the cell blit.
#include "engine/canvas.h"

#include <cstring>

#include "assets/palette_table.h"
#include "assets/picture_sheet.h"
#include "assets/sheet_layout.h"
#include "engine/actors.h"
#include "engine/changed_area.h"
#include "engine/scratch_heap.h"
#include "settings/settings.h"

Canvas canvas;

static void storeLe32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

static void storeLe16(uint8_t* at, uint16_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

void sizeCanvasForClient(int32_t clientWidth, int32_t clientHeight)
{
    canvas.clientWidth = clientWidth;
    canvas.clientHeight = clientHeight;
    canvas.width = clientWidth;
    canvas.height = clientHeight;
    canvas.stretched = 0;
    if (clientWidth < logoWidth || clientHeight < logoHeight) {
        canvas.width = logoWidth;
        canvas.height = logoHeight;
        canvas.stretched = 1;
    }
    const int64_t pitch = (int64_t(canvas.width) + 3) & ~int64_t(3);
    canvas.pitch = pitch <= INT32_MAX ? int32_t(pitch) : 0;  // 0: no buffer can be sized
}

int canvasFitsBlocks()
{
    return canvas.pitch > 0 && canvas.height > 0 &&
           uint64_t(canvas.pitch) * uint64_t(canvas.height) <= largestCanvasBytes;
}

int buildPaletteRecord(const uint8_t* table)
{
    canvas.paletteRecord = static_cast<PaletteRecord*>(scratchAlloc(sizeof(PaletteRecord)));
    if (!canvas.paletteRecord)
        return 0;
    canvas.paletteRecord->version = 0x300;
    canvas.paletteRecord->entryCount = 256;
    std::memcpy(canvas.paletteRecord->entries, table, sizeof canvas.paletteRecord->entries);
    // Black is the fill colour whatever the table says; the flags byte stays as copied.
    canvas.paletteRecord->entries[255][0] = 0;
    canvas.paletteRecord->entries[255][1] = 0;
    canvas.paletteRecord->entries[255][2] = 0;
    return 1;
}

int allocFrameBlock()
{
    canvas.frameBlock = nullptr;
    canvas.framePixels = nullptr;
    if (!canvasFitsBlocks())
        return 0;
    const uint32_t pixels = uint32_t(canvas.pitch) * uint32_t(canvas.height);
    canvas.frameBlock = static_cast<uint8_t*>(scratchAlloc(pixels + frameHeaderBytes));
    canvas.framePixels = canvas.frameBlock ? canvas.frameBlock + frameHeaderBytes : nullptr;
    return canvas.frameBlock != nullptr;
}

void fillFrameHeader(uint8_t* header)
{
    std::memset(header, 0, 40);
    storeLe32(header + 0, 40);                                     // biSize
    storeLe32(header + 4, uint32_t(canvas.width));                 // biWidth
    storeLe32(header + 8, uint32_t(-canvas.height));               // biHeight: top row first
    storeLe16(header + 12, 1);                                     // biPlanes
    storeLe16(header + 14, 8);                                     // biBitCount
    storeLe32(header + 16, 0);                                     // BI_RGB
    storeLe32(header + 20, uint32_t(canvas.pitch * canvas.height));  // biSizeImage, padded rows
}

void fillColourTable()
{
    uint8_t* table = canvas.frameBlock + 40;
    for (int k = 0; k < 256; ++k) {
        table[4 * k + 0] = canvas.paletteRecord->entries[k][2];
        table[4 * k + 1] = canvas.paletteRecord->entries[k][1];
        table[4 * k + 2] = canvas.paletteRecord->entries[k][0];
    }
}

int paintBackground()
{
    canvas.background = nullptr;
    if (!canvasFitsBlocks())
        return 0;
    const uint32_t size = uint32_t(canvas.pitch) * uint32_t(canvas.height);
    canvas.background = static_cast<uint8_t*>(scratchAlloc(size));
    if (!canvas.background)
        return 0;
    std::memset(canvas.background, pictureSheet[0], size);
    if (settings.dispLogo) {
        const int32_t x0 = (canvas.width - logoWidth) / 2;
        const int32_t y0 = (canvas.height - logoHeight) / 2;
        for (int32_t r = 0; r < logoHeight; ++r)
            std::memcpy(canvas.background + (y0 + r) * canvas.pitch + x0, pictureSheet + r * sheetWidth,
                        logoWidth);
    }
    return 1;
}

namespace {
// One test per pixel, written as a select over restrict rows so the compiler turns each
// row into whole-vector compares and blends, unrolled across the row.
inline void blitRow(uint8_t* __restrict target, const uint8_t* __restrict source)
{
#pragma GCC unroll 16
    for (int32_t x = 0; x < cellWidth; ++x) {
        const uint8_t s = source[x];
        target[x] = s != 0 ? s : target[x];
    }
}
}  // namespace

void blitCell(int32_t bandRow, int32_t column, int32_t px, int32_t py)
{
    noteDrawnShape(bandRow, column, px, py);
    const int32_t pitch = canvas.pitch;
    const uint8_t* source = pictureSheet + bandRow * sheetWidth + column * cellWidth;
    uint8_t* target = canvas.framePixels + py * pitch + px;
    for (int32_t row = 0; row < cellHeight; ++row) {
        blitRow(target, source);
        source += sheetWidth;
        target += pitch;
    }
}

void composeFrame()
{
    startTickAreas();
    std::memcpy(canvas.framePixels, canvas.background, size_t(canvas.pitch) * size_t(canvas.height));
    for (int32_t i = 0; i < settings.objNum; ++i)
        stepActor(i);
}
