// An 8-bit indexed PNG of a picture and its palette, written with libpng.
#include "tools/render/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {
bool failed(std::string& message, const std::string& why)
{
    message = why;
    return false;
}
}  // namespace

bool writePng(const std::string& path, const Picture& picture, const uint8_t palette[256][3], std::string& message)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return failed(message, path + ": " + std::strerror(errno));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(out);
        return failed(message, "out of memory");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return failed(message, path + ": PNG could not be written");
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, uint32_t(picture.width), uint32_t(picture.height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int k = 0; k < 256; ++k) {
        colours[k].red = palette[k][0];
        colours[k].green = palette[k][1];
        colours[k].blue = palette[k][2];
    }
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    for (int32_t y = 0; y < picture.height; ++y)
        png_write_row(png, picture.row(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(out) != 0)
        return failed(message, path + ": " + std::strerror(errno));
    return true;
}
