// The frames zintra-render drew before the Win32 tests ran (tests/win32/reference_frames.txt,
// written by the wine.reference_frames entry), for tests that read a window back against them.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct ReferenceCase {
    std::string name;
    int width = 0, height = 0;
    DWORD seed = 0, count = 0, kinds = 0, trail = 0, logo = 0;
    int ticks = 0;
    int scale = 1;  // drawn as the saver shows it on a monitor of that scale
};

// A frame as zintra-image-dump writes it: "image W H\n", 256 red-green-blue entries,
// the indices.
struct ReferenceFrame {
    int width = 0, height = 0;
    uint8_t palette[768] = {};
    std::vector<uint8_t> indices;
    // Red in bits 16 to 23, as grabPixels reads a window back.
    uint32_t colourAt(int x, int y) const
    {
        const uint8_t* entry = palette + 3 * indices[size_t(y) * width + x];
        return uint32_t(entry[0]) << 16 | uint32_t(entry[1]) << 8 | entry[2];
    }
};

std::string referenceDirectory();
// Every case of the list, in its order; empty when the frames were not drawn.
std::vector<ReferenceCase> referenceCases();
// The case of that name, or false when the list has none.
bool referenceCase(const std::string& name, ReferenceCase& found);
bool readReference(const std::string& name, ReferenceFrame& frame);
