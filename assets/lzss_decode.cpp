// Decoder for the LZSS stream of the packed sheet (4096-byte ring, absolute positions).
#include "assets/lzss_decode.h"

#include "engine/scratch_heap.h"

PackedImage packedImageFromBytes(const uint8_t* record)
{
    auto word = [record](int at) {
        return uint32_t(record[at]) | uint32_t(record[at + 1]) << 8 | uint32_t(record[at + 2]) << 16 |
               uint32_t(record[at + 3]) << 24;
    };
    return PackedImage{word(0), word(4), record + 8};
}

uint8_t* lzssDecode(const PackedImage& image, uint8_t* output)
{
    if (!output) {
        output = static_cast<uint8_t*>(scratchAlloc(image.unpackedLength));
        if (!output)
            return nullptr;
    }
    uint8_t ring[4096] = {};
    uint32_t r = 4078;
    uint32_t flags = 0;
    uint32_t i = 0;
    uint32_t n = 0;
    const uint32_t end = image.packedLength;
    const uint8_t* stream = image.stream;

    while (n < image.unpackedLength) {
        flags >>= 1;
        if ((flags & 0x100u) == 0) {
            if (i == end)
                break;
            flags = stream[i++] | 0xFF00u;  // the high ones count down the group's items
        }
        if (flags & 1u) {
            if (i == end)
                break;
            uint8_t c = stream[i++];
            output[n++] = c;
            ring[r] = c;
            r = (r + 1) & 4095u;
        } else {
            if (i == end)
                break;
            uint32_t b0 = stream[i++];
            if (i == end)
                break;
            uint32_t b1 = stream[i++];
            uint32_t position = b0 | (b1 >> 4) << 8;
            uint32_t length = (b1 & 0x0Fu) + 3;
            // Byte by byte, so a reference may repeat what it has just written.
            for (uint32_t k = 0; k < length && n < image.unpackedLength; ++k) {
                uint8_t c = ring[(position + k) & 4095u];
                output[n++] = c;
                ring[r] = c;
                r = (r + 1) & 4095u;
            }
        }
    }
    return output;
}
