// The plain cell blit and the byte-at-a-time ring decoder: the references the tests compare
// the engine's versions with, and the baselines the benchmarks time them against.
#pragma once
#include <cstdint>

#include "assets/packed_image.h"
#include "assets/sheet_layout.h"

// One test and one conditional store per pixel, rows `pitch` bytes apart.
inline void plainBlitCell(uint8_t* frame, int32_t pitch, const uint8_t* sheetPixels, int32_t bandRow,
                          int32_t column, int32_t px, int32_t py)
{
    const uint8_t* source = sheetPixels + bandRow * sheetWidth + column * cellWidth;
    uint8_t* target = frame + py * pitch + px;
    for (int32_t row = 0; row < cellHeight; ++row) {
        for (int32_t x = 0; x < cellWidth; ++x)
            if (source[x] != 0)
                target[x] = source[x];
        source += sheetWidth;
        target += pitch;
    }
}

// Every byte goes through a zero-filled 4096-byte ring written from 4078 on.
inline void plainLzssDecode(const PackedImage& image, uint8_t* output)
{
    uint8_t ring[4096] = {};
    uint32_t r = 4078;
    uint32_t flags = 0;
    uint32_t i = 0;
    uint32_t n = 0;
    const uint32_t end = image.packedLength;
    while (n < image.unpackedLength) {
        flags >>= 1;
        if ((flags & 0x100u) == 0) {
            if (i == end)
                return;
            flags = image.stream[i++] | 0xFF00u;
        }
        if (flags & 1u) {
            if (i == end)
                return;
            const uint8_t c = image.stream[i++];
            output[n++] = c;
            ring[r] = c;
            r = (r + 1) & 4095u;
            continue;
        }
        if (end - i < 2)
            return;
        const uint32_t b0 = image.stream[i++];
        const uint32_t b1 = image.stream[i++];
        const uint32_t position = b0 | (b1 >> 4) << 8;
        const uint32_t length = (b1 & 0x0Fu) + 3;
        for (uint32_t k = 0; k < length && n < image.unpackedLength; ++k) {
            const uint8_t c = ring[(position + k) & 4095u];
            output[n++] = c;
            ring[r] = c;
            r = (r + 1) & 4095u;
        }
    }
}
