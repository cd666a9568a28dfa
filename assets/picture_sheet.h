// The unpacked picture sheet: logo and bands, 640-byte rows of palette indices.
#pragma once
#include <cstdint>

// Start of the pixels (past the 4-byte header); null until unpackSheet has run.
extern const uint8_t* pictureSheet;

// Unpacks the stored sheet into a scratch block; returns 0 when no block could be had.
int unpackSheet();
