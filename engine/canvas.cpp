// The 8-bit indexed canvas: its size rule, buffers, background and the cell blit.
#include "engine/canvas.h"

#include <algorithm>
#include <cstring>

#include "assets/sheet_layout.h"
#include "engine/actors.h"
#include "engine/drawn_cells.h"
#include "engine/saver.h"
#include "engine/scratch_heap.h"

void sizeCanvasForClient(Canvas& canvas, int32_t clientWidth, int32_t clientHeight)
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

bool canvasFitsBlocks(const Canvas& canvas)
{
    return canvas.pitch > 0 && canvas.height > 0 &&
           uint64_t(canvas.pitch) * uint64_t(canvas.height) <= largestCanvasBytes;
}

void paletteFromTable(const uint8_t* table, uint8_t palette[256][3])
{
    for (int k = 0; k < 256; ++k)
        for (int c = 0; c < 3; ++c)
            palette[k][c] = table[4 * k + c];
    // Black is the fill colour whatever the table says.
    palette[255][0] = palette[255][1] = palette[255][2] = 0;
}

bool allocFrame(Canvas& canvas, ScratchHeap& heap)
{
    canvas.framePixels = nullptr;
    if (!canvasFitsBlocks(canvas))
        return false;
    canvas.framePixels = static_cast<uint8_t*>(scratchAlloc(heap, uint32_t(canvas.pitch) * uint32_t(canvas.height)));
    return canvas.framePixels != nullptr;
}

bool paintBackground(Canvas& canvas, ScratchHeap& heap, const uint8_t* sheet, uint32_t showLogo)
{
    canvas.background = nullptr;
    if (!canvasFitsBlocks(canvas))
        return false;
    const uint32_t size = uint32_t(canvas.pitch) * uint32_t(canvas.height);
    canvas.background = static_cast<uint8_t*>(scratchAlloc(heap, size));
    if (!canvas.background)
        return false;
    std::memset(canvas.background, sheet[0], size);
    if (showLogo) {
        const int32_t x0 = (canvas.width - logoWidth) / 2;
        const int32_t y0 = (canvas.height - logoHeight) / 2;
        for (int32_t r = 0; r < logoHeight; ++r)
            std::memcpy(canvas.background + (y0 + r) * canvas.pitch + x0, sheet + r * sheetWidth, logoWidth);
    }
    return true;
}

namespace {
// One test per pixel, written as a select over restrict rows so the compiler turns each
// row into whole-vector compares and blends, unrolled across the row. The target is read
// before the test: a read only on one side of it is one that clang, for WebAssembly,
// keeps byte by byte.
inline void blitRow(uint8_t* __restrict target, const uint8_t* __restrict source)
{
#pragma GCC unroll 16
    for (int32_t x = 0; x < cellWidth; ++x) {
        const uint8_t s = source[x];
        const uint8_t t = target[x];
        target[x] = s != 0 ? s : t;
    }
}
}  // namespace

void blitCell(Saver& saver, int32_t bandRow, int32_t column, int32_t px, int32_t py)
{
    noteDrawnShape(saver.internals.drawn, bandRow, column, px, py);
    const int32_t pitch = saver.internals.canvas.pitch;
    const uint8_t* source = saver.internals.sheet + bandRow * sheetWidth + column * cellWidth;
    uint8_t* target = saver.internals.canvas.framePixels + py * pitch + px;
    for (int32_t row = 0; row < cellHeight; ++row) {
        blitRow(target, source);
        source += sheetWidth;
        target += pitch;
    }
}

namespace {
// Last tick's cells give way to the background; the whole frame does when what last
// tick drew is not all known. Elsewhere the frame already is the background.
void restoreBackground(Saver& saver)
{
    const Canvas& canvas = saver.internals.canvas;
    const ChangedRect* rects = nullptr;
    const int32_t count = lastTickRegion(saver.internals.drawn, &rects);
    if (count < 0) {
        std::memcpy(canvas.framePixels, canvas.background, size_t(canvas.pitch) * size_t(canvas.height));
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t left = std::max(rects[i].left, 0), right = std::min(rects[i].right, canvas.width);
        const int32_t top = std::max(rects[i].top, 0), bottom = std::min(rects[i].bottom, canvas.height);
        if (left >= right)
            continue;
        const size_t width = size_t(right - left);
        for (int32_t y = top; y < bottom; ++y) {
            const size_t at = size_t(y) * size_t(canvas.pitch) + size_t(left);
            std::memcpy(canvas.framePixels + at, canvas.background + at, width);
        }
    }
}
}  // namespace

void composeFrame(Saver& saver)
{
    startTickCells(saver.internals.drawn);
    restoreBackground(saver);
    for (int32_t i = 0; i < saver.internals.settings.pictureCount; ++i)
        stepActor(saver, i);
}
