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
    canvas.fill = sheet[0];
    canvas.logoLeft = canvas.logoTop = canvas.logoRight = canvas.logoBottom = 0;
    if (showLogo) {
        const int32_t x0 = (canvas.width - logoWidth) / 2;
        const int32_t y0 = (canvas.height - logoHeight) / 2;
        canvas.logoLeft = x0;
        canvas.logoTop = y0;
        canvas.logoRight = x0 + logoWidth;
        canvas.logoBottom = y0 + logoHeight;
        for (int32_t r = 0; r < logoHeight; ++r)
            std::memcpy(canvas.background + (y0 + r) * canvas.pitch + x0, sheet + r * sheetWidth, logoWidth);
    }
    return true;
}

namespace {
// One test per pixel, written as a select over restrict rows so the compiler turns each
// row into whole-vector compares and blends. The target is read before the test: a
// read only on one side of it is one that clang, for WebAssembly, keeps byte by byte.
// Runs of 16, so each is one vector whatever the compiler knows of the count.
inline void blitRow(uint8_t* __restrict target, const uint8_t* __restrict source, int32_t runs)
{
    for (int32_t run = 0; run < runs; ++run, target += 16, source += 16)
#pragma GCC unroll 16
        for (int32_t x = 0; x < 16; ++x) {
            const uint8_t s = source[x];
            const uint8_t t = target[x];
            target[x] = s != 0 ? s : t;
        }
}

// The same for an afterimage made from its picture's row (afterimagePixel as selects).
inline void blitAfterimageRow(uint8_t* __restrict target, const uint8_t* __restrict source, int32_t runs,
                              uint8_t column)
{
    for (int32_t run = 0; run < runs; ++run, target += 16, source += 16)
#pragma GCC unroll 16
        for (int32_t x = 0; x < 16; ++x) {
            const uint8_t s = source[x];
            const uint8_t t = target[x];
            const uint8_t shaded = s != 0 && s != 255 ? uint8_t(s + column) : s;
            target[x] = shaded != 0 ? shaded : t;
        }
}
}  // namespace

void blitCell(Saver& saver, int32_t bandRow, int32_t column, int32_t px, int32_t py)
{
    const CellShape& shape = saver.internals.shapes[cellShapeIndex(bandRow, column)];
    noteDrawnShape(saver.internals.drawn, shape, px, py);
    const int32_t pitch = saver.internals.canvas.pitch;
    // An afterimage that is its picture one step darker a column reads the picture: the
    // four cells of a picture then bring one cell's rows in from memory, not four.
    const bool shaded = shape.fromColumn0 != 0;
    const uint8_t* source = saver.internals.sheet + bandRow * sheetWidth + (shaded ? 0 : column) * cellWidth;
    uint8_t* target = saver.internals.canvas.framePixels + py * pitch + px;
    // Only the columns each row draws, widened to whole 16-byte runs so every row is
    // whole-vector work; the pixels beside them are transparent anyway.
    const CellSpan* rows = shape.rows;
    constexpr int32_t ahead = 8;
    for (int32_t row = 0; row < cellHeight; ++row) {
        if (row + ahead < cellHeight && rows[row + ahead].left < rows[row + ahead].right) {
            const int32_t pl = rows[row + ahead].left, pr = rows[row + ahead].right;
            for (int32_t x = pl & ~63; x < pr; x += 64) {
                __builtin_prefetch(source + ahead * sheetWidth + x, 0, 0);
                __builtin_prefetch(target + ahead * pitch + x, 1);
            }
        }
        const int32_t left = rows[row].left & ~15;
        const int32_t right = std::min(cellWidth, (rows[row].right + 15) & ~15);
        if (rows[row].left < rows[row].right) {
            if (shaded)
                blitAfterimageRow(target + left, source + left, (right - left) / 16, uint8_t(column));
            else
                blitRow(target + left, source + left, (right - left) / 16);
        }
        source += sheetWidth;
        target += pitch;
    }
}

namespace {
// Columns [left, right) of row y as the background has them: the fill written, and only
// the logo's part read.
void restoreRow(const Canvas& canvas, int32_t y, int32_t left, int32_t right)
{
    uint8_t* row = canvas.framePixels + size_t(y) * size_t(canvas.pitch);
    const int32_t logoLeft = std::clamp(canvas.logoLeft, left, right);
    const int32_t logoRight = std::clamp(canvas.logoRight, logoLeft, right);
    if (y < canvas.logoTop || y >= canvas.logoBottom || logoLeft == logoRight) {
        std::memset(row + left, canvas.fill, size_t(right - left));
        return;
    }
    std::memset(row + left, canvas.fill, size_t(logoLeft - left));
    std::memcpy(row + logoLeft, canvas.background + size_t(y) * size_t(canvas.pitch) + size_t(logoLeft),
                size_t(logoRight - logoLeft));
    std::memset(row + logoRight, canvas.fill, size_t(right - logoRight));
}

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
        for (int32_t y = top; y < bottom; ++y)
            restoreRow(canvas, y, left, right);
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
