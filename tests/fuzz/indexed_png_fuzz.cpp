// The indexed-PNG reader of the packer and the checks on arbitrary files: it reads an
// image whole or names what is wrong, and never reads or writes out of bounds.
#include <cstdint>
#include <cstdio>

#include "tests/fuzz/fuzz_check.h"
#include "tools/png/indexed_png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file)
        return 0;  // fmemopen refuses an empty buffer
    IndexedPng image;
    const std::string problem = readIndexedPngFile(file, "input.png", image);
    std::fclose(file);
    if (problem.empty()) {
        FUZZ_CHECK(image.width > 0 && image.height > 0);
        FUZZ_CHECK(uint64_t(image.width) * image.height <= largestIndexedPngPixels);
        FUZZ_CHECK(image.pixels.size() == size_t(image.width) * image.height);
        FUZZ_CHECK(!image.palette.empty() && image.palette.size() <= 256);
    } else {
        FUZZ_CHECK(problem.compare(0, 10, "input.png:") == 0 || problem == "out of memory");
    }
    return 0;
}
