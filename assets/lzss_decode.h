// Decoder for the LZSS stream of the packed sheet (4096-byte ring, absolute positions).
#pragma once
#include <cstdint>
#include "assets/packed_image.h"

// Writes at most unpackedLength bytes into output, or into a new scratch block when
// output is null. Returns the buffer written, or null when no block could be had.
uint8_t* lzssDecode(const PackedImage& image, uint8_t* output);
