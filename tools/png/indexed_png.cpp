// The classic libpng interface, not the simplified one: indices and palette must come
// back exactly as stored, with no colour-map rearranging.
#include "tools/png/indexed_png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

std::string readIndexedPng(const char* path, IndexedPng& image)
{
    FILE* in = std::fopen(path, "rb");
    if (!in)
        return std::string(path) + ": " + std::strerror(errno);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::fclose(in);
        return "out of memory";
    }
    // Declared before the jump point, so a libpng error skips no destructor.
    std::vector<png_bytep> rows;
    std::string problem;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(in);
        return std::string(path) + ": not a readable PNG";
    }
    png_init_io(png, in);
    png_read_info(png, info);
    png_colorp colours = nullptr;
    int colourCount = 0;
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8 ||
        !png_get_PLTE(png, info, &colours, &colourCount))
        problem = std::string(path) + ": not an 8-bit indexed PNG";
    else if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        problem = std::string(path) + ": interlaced";
    if (problem.empty()) {
        image.width = png_get_image_width(png, info);
        image.height = png_get_image_height(png, info);
        image.palette.resize(size_t(colourCount));
        for (int k = 0; k < colourCount; ++k)
            image.palette[size_t(k)] = {colours[k].red, colours[k].green, colours[k].blue};
        image.pixels.assign(size_t(image.width) * image.height, 0);
        for (uint32_t y = 0; y < image.height; ++y)
            rows.push_back(image.pixels.data() + size_t(y) * image.width);
        png_read_image(png, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    return problem;
}
