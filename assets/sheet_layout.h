// Where things lie in the unpacked picture sheet, and which band each kind uses.
#pragma once
#include <cstdint>

#include "assets/picture_kind.h"

constexpr int32_t sheetWidth = 640;
constexpr int32_t sheetHeight = 2055;
constexpr int32_t sheetHeaderBytes = 4;
constexpr uint32_t sheetBytes = sheetHeaderBytes + sheetWidth * sheetHeight;  // 1315204

constexpr int32_t logoWidth = 640;
constexpr int32_t logoHeight = 480;

constexpr int32_t cellWidth = 160;
constexpr int32_t cellHeight = 105;
constexpr int32_t cellColumns = 4;
constexpr int32_t firstBandRow = 480;
constexpr int32_t bandCount = 15;

// First sheet row of each kind's band; entry 0 is never drawn (a crest takes crestBandRow).
extern const int32_t kindBandRow[pictureKindCount];
// First sheet row of the yellow, red, green and blue crest.
extern const int32_t crestBandRow[4];

// The box around a sheet cell's drawn (non-transparent) pixels, from the cell's top-left
// corner; right and bottom exclusive, all zero when the cell draws nothing.
struct CellBox {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};

// The columns one row of a cell draws, from the cell's left edge: the first drawn pixel
// and one past the last (transparent ones between them count), both zero when the row
// draws nothing.
struct CellSpan {
    int16_t left;
    int16_t right;
};

// Rows of a frame taken together when a tick works out what it drew: a group of rows
// starts at every multiple of this and counts as the columns any of its rows drew.
constexpr int32_t shapeGroupRows = 8;
// A cell drawn at any row meets at most this many groups.
constexpr int32_t shapeGroupsPerCell = (cellHeight + 2 * shapeGroupRows - 2) / shapeGroupRows;

// An afterimage's pixel from its picture's: column k of a band is column 0 one ramp step
// darker per column, index + k, but for black (255), which stays, and the transparent 0.
inline uint8_t afterimagePixel(uint8_t picture, int32_t column)
{
    return picture == 0 || picture == 255 ? picture : uint8_t(picture + column);
}

// What one sheet cell draws.
struct CellShape {
    int32_t fromColumn0;  // every pixel is afterimagePixel of column 0's, so a blit reads that
    CellBox box;
    CellSpan rows[cellHeight];
    // For a cell whose top row is phase rows past the start of a group, the box around
    // what it draws in each group it meets (from the cell's corner; empty: all zero).
    CellBox groups[shapeGroupRows][shapeGroupsPerCell];
};

// The sheet's cells, band by band and in each band column by column.
constexpr int32_t sheetCellCount = bandCount * cellColumns;
inline int32_t cellShapeIndex(int32_t bandRow, int32_t column)
{
    return (bandRow - firstBandRow) / cellHeight * cellColumns + column;
}
