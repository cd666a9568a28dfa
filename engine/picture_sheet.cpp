// Unpacks the stored sheet once per run; ticks read the pixels directly.
#include "engine/picture_sheet.h"

#include <algorithm>

#include "assets/lzss_decode.h"
#include "assets/packed_image.h"
#include "assets/sheet_layout.h"

bool unpackSheet(PictureSheet& sheet)
{
    const PackedImage image = packedImageFromBytes(packedSheetRecord);
    // The shapes first, so they keep their alignment after pixels of any length.
    const uint32_t shapeBytes = uint32_t(sizeof(CellShape)) * sheetCellCount;
    auto* block = static_cast<uint8_t*>(scratchAlloc(sheet.heap, shapeBytes + image.unpackedLength));
    if (!block) {
        releaseSheet(sheet);
        return false;
    }
    auto* shapes = reinterpret_cast<CellShape*>(block);
    lzssDecode(image, block + shapeBytes);
    sheet.pixels = block + shapeBytes + sheetHeaderBytes;
    measureCellShapes(sheet.pixels, shapes);
    sheet.shapes = shapes;
    return true;
}

void measureCellShapes(const uint8_t* pixels, CellShape shapes[sheetCellCount])
{
    for (int32_t cell = 0; cell < sheetCellCount; ++cell) {
        const uint8_t* origin =
            pixels + (firstBandRow + cell / cellColumns * cellHeight) * sheetWidth + cell % cellColumns * cellWidth;
        CellShape& shape = shapes[cell];
        int32_t top = cellHeight, bottom = 0, left = cellWidth, right = 0;
        for (int32_t y = 0; y < cellHeight; ++y) {
            const uint8_t* row = origin + y * sheetWidth;
            int32_t first = 0, last = cellWidth;
            while (first < cellWidth && row[first] == 0)
                ++first;
            while (last > first && row[last - 1] == 0)
                --last;
            shape.rows[y] = first < last ? CellSpan{int16_t(first), int16_t(last)} : CellSpan{0, 0};
            if (first < last) {
                top = std::min(top, y);
                bottom = y + 1;
                left = std::min(left, first);
                right = std::max(right, last);
            }
        }
        shape.box = right > 0 ? CellBox{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)} : CellBox{0, 0, 0, 0};
        const int32_t column = cell % cellColumns;
        const uint8_t* first = origin - column * cellWidth;
        shape.fromColumn0 = column > 0;
        for (int32_t y = 0; y < cellHeight && shape.fromColumn0; ++y)
            for (int32_t x = 0; x < cellWidth; ++x)
                if (origin[y * sheetWidth + x] != afterimagePixel(first[y * sheetWidth + x], column)) {
                    shape.fromColumn0 = 0;
                    break;
                }
        for (int32_t phase = 0; phase < shapeGroupRows; ++phase)
            for (int32_t group = 0; group < shapeGroupsPerCell; ++group) {
                CellBox& box = shape.groups[phase][group];
                box = CellBox{0, 0, 0, 0};
                const int32_t first = std::max(0, group * shapeGroupRows - phase);
                const int32_t last = std::min(cellHeight, (group + 1) * shapeGroupRows - phase);
                for (int32_t y = first; y < last; ++y) {
                    const CellSpan& row = shape.rows[y];
                    if (row.left >= row.right)
                        continue;
                    if (box.left >= box.right)
                        box = CellBox{row.left, int16_t(y), row.right, int16_t(y + 1)};
                    box.left = std::min(box.left, row.left);
                    box.right = std::max(box.right, row.right);
                    box.bottom = int16_t(y + 1);
                }
            }
    }
}

void releaseSheet(PictureSheet& sheet)
{
    destroyScratchHeap(sheet.heap);
    sheet.pixels = nullptr;
    sheet.shapes = nullptr;
}
