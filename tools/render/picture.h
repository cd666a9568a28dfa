// An image zintra-render writes: palette indices in rows pitch bytes apart.
#pragma once
#include <cstddef>
#include <cstdint>

struct Picture {
    const uint8_t* pixels;
    size_t pitch;
    int32_t width;
    int32_t height;
    const uint8_t* row(int32_t y) const { return pixels + size_t(y) * pitch; }
};
