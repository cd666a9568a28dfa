// The compressed picture sheet as stored in the executable.
#pragma once
#include <cstdint>

// A view of a packed record: the two little-endian header words and the stream after them.
struct PackedImage {
    uint32_t packedLength;
    uint32_t unpackedLength;
    const uint8_t* stream;
};

// Reads the header of a packed record laid out as the build stores it.
PackedImage packedImageFromBytes(const uint8_t* record);

// The record the build generated from the committed sheet.
extern const uint8_t packedSheetRecord[];
