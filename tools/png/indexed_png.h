// Reading an 8-bit indexed PNG exactly as stored, for the tools and tests that work on
// palette indices rather than colours.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct IndexedPng {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<std::array<uint8_t, 3>> palette;  // red, green, blue; as many as stored
    std::vector<uint8_t> pixels;                  // width × height indices, top row first
};

// The largest image the tools take: exactly the biggest render, 8192 by 8192.
constexpr uint64_t largestIndexedPngPixels = uint64_t(1) << 26;

// Returns an empty text when the file was read, else what is wrong with it. Only
// 8-bit indexed images without interlacing, and no larger than the limits above, are
// accepted.
std::string readIndexedPng(const char* path, IndexedPng& image);
// The same from an open file; name is what the messages call it.
std::string readIndexedPngFile(FILE* in, const std::string& name, IndexedPng& image);
