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
// Each band's four cells, measured by the packer from the same sheet it packs.
extern const CellBox cellDrawnBox[bandCount][cellColumns];
