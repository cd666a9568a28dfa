// Decoder for the LZSS stream of the packed sheet (4096-byte ring, absolute positions).
#pragma once
#include <cstdint>
#include "assets/packed_image.h"

// Writes at most unpackedLength bytes into output, which the caller gives and which holds
// that many. Returns output.
uint8_t* lzssDecode(const PackedImage& image, uint8_t* output);
