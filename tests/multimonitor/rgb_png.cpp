// Reading and writing RGB PNG files with libpng.
#include "tests/multimonitor/rgb_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

// Pictures of up to a 16384 by 16384 virtual screen.
constexpr png_uint_32 largestSide = 16384;

// Everything this changes after setjmp lives with the caller, so a longjmp out of
// libpng leaves no local of this frame to destroy.
bool readOpenFile(std::FILE* file, RgbImage& image, std::vector<png_bytep>& rows, std::string& error) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "libpng could not start";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "not a readable PNG";
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (width > largestSide || height > largestSide) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "larger than " + std::to_string(largestSide) + " pixels a side";
        return false;
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != width * 3) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "not convertible to 8-bit RGB";
        return false;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.assign(static_cast<size_t>(width) * height * 3, 0);
    for (png_uint_32 row = 0; row < height; ++row) {
        rows.push_back(&image.pixels[static_cast<size_t>(row) * width * 3]);
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

bool readRgbPng(const std::string& path, RgbImage& image, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": cannot open";
        return false;
    }
    std::vector<png_bytep> rows;
    const bool read = readOpenFile(file, image, rows, error);
    std::fclose(file);
    if (!read) {
        error = path + ": " + error;
    }
    return read;
}

bool writeRgbPng(const std::string& path, const RgbImage& image, std::string& error) {
    png_image header = {};
    header.version = PNG_IMAGE_VERSION;
    header.width = static_cast<png_uint_32>(image.width);
    header.height = static_cast<png_uint_32>(image.height);
    header.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&header, path.c_str(), 0, image.pixels.data(), 0, nullptr)) {
        error = path + ": " + header.message;
        png_image_free(&header);
        return false;
    }
    return true;
}
