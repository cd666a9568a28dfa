// The classic libpng interface, not the simplified one: indices and palette must come
// back exactly as stored, with no colour-map rearranging.
#include "tools/png/indexed_png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

namespace {

// Every ancillary chunk libpng knows, five bytes each: the reader needs none of them.
const png_byte ancillaryChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0"
                                   "sCAL\0sPLT\0sRGB\0tEXt\0tIME\0tRNS\0zTXt";
constexpr int ancillaryChunkCount = sizeof ancillaryChunks / 5;

// libpng's own words for what stopped it, for the message.
struct ReadError {
    char text[160];
};

void keepError(png_structp png, png_const_charp message)
{
    auto* error = static_cast<ReadError*>(png_get_error_ptr(png));
    std::snprintf(error->text, sizeof error->text, "%s", message);
    png_longjmp(png, 1);
}

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// Fuzzing: mutated files should reach the decoding, not stop at their checksums.
void ignoreWarning(png_structp, png_const_charp) {}
#else
constexpr png_error_ptr ignoreWarning = nullptr;  // libpng's default: warnings to stderr
#endif

}  // namespace

std::string readIndexedPngFile(FILE* in, const std::string& name, IndexedPng& image)
{
    ReadError error = {};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, keepError, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return "out of memory";
    }
    // Declared before the jump point, so a libpng error skips no destructor.
    std::vector<png_bytep> rows;
    std::string problem;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return name + ": not a readable PNG (" + error.text + ")";
    }
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#endif
    // Skipped unread, ancillary and unknown chunks take no memory: libpng would take a
    // buffer of an sPLT chunk's declared length, so a hundred-byte file could cost
    // gigabytes.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, ancillaryChunks, ancillaryChunkCount);
    png_init_io(png, in);
    png_read_info(png, info);
    png_colorp colours = nullptr;
    int colourCount = 0;
    const uint64_t pixelCount = uint64_t(png_get_image_width(png, info)) * png_get_image_height(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8 ||
        !png_get_PLTE(png, info, &colours, &colourCount))
        problem = name + ": not an 8-bit indexed PNG";
    else if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        problem = name + ": interlaced";
    else if (pixelCount > largestIndexedPngPixels)
        problem = name + ": " + std::to_string(png_get_image_width(png, info)) + " by " +
                  std::to_string(png_get_image_height(png, info)) + " pixels is more than the tools take (" +
                  std::to_string(largestIndexedPngPixels) + " pixels at most)";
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
    return problem;
}

std::string readIndexedPng(const char* path, IndexedPng& image)
{
    FILE* in = std::fopen(path, "rb");
    if (!in)
        return std::string(path) + ": " + std::strerror(errno);
    const std::string problem = readIndexedPngFile(in, path, image);
    std::fclose(in);
    return problem;
}
