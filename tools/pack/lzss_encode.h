// LZSS encoder whose output the saver's decoder reads back exactly.
#pragma once
#include <cstdint>
#include <vector>

// The compressed stream alone (no header): groups of a flag byte and up to eight items,
// references as absolute positions in a 4096-byte ring written from 4078 on. The
// shortest such stream: an optimal parse over every match the ring holds.
std::vector<uint8_t> lzssEncode(const uint8_t* data, uint32_t size);
// The same format from the greedy hash-chain parse that came first; the benchmarks and
// tests measure the optimal parse against it.
std::vector<uint8_t> lzssEncodeGreedy(const uint8_t* data, uint32_t size);

// The full record: packedLength, unpackedLength (little-endian), then the stream.
std::vector<uint8_t> packRecord(const uint8_t* data, uint32_t size);
