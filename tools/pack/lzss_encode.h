// LZSS encoder whose output the saver's decoder reads back exactly.
#pragma once
#include <cstdint>
#include <vector>

// The compressed stream alone (no header): groups of a flag byte and up to eight items,
// references as absolute positions in a 4096-byte ring written from 4078 on.
std::vector<uint8_t> lzssEncode(const uint8_t* data, uint32_t size);

// The full record: packedLength, unpackedLength (little-endian), then the stream.
std::vector<uint8_t> packRecord(const uint8_t* data, uint32_t size);
