// Test helper: decodes a PNG or GIF written by zintra-render and prints its indices
// and palette in one plain layout, so checksums do not depend on encoder details.
#ifdef ZINTRA_RENDER_HAVE_GIF
#include <gif_lib.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/png/indexed_png.h"

namespace {

// "image W H\n", 256 palette entries as red, green, blue, W x H indices, "\n".
void printImage(uint32_t width, uint32_t height, const uint8_t palette[768], const uint8_t* pixels)
{
    std::printf("image %u %u\n", width, height);
    std::fwrite(palette, 1, 768, stdout);
    std::fwrite(pixels, 1, size_t(width) * height, stdout);
    std::fputc('\n', stdout);
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "zintra-image-dump: %s\n", message.c_str());
    return 1;
}

int dumpPng(const char* path)
{
    IndexedPng image;
    const std::string problem = readIndexedPng(path, image);
    if (!problem.empty())
        return fail(problem);
    uint8_t palette[768] = {};
    for (size_t k = 0; k < image.palette.size() && k < 256; ++k)
        std::memcpy(palette + 3 * k, image.palette[k].data(), 3);
    printImage(image.width, image.height, palette, image.pixels.data());
    return 0;
}

#ifdef ZINTRA_RENDER_HAVE_GIF
// Every frame as a viewer shows it (each frame drawn over the last, its transparent
// index left out), or only frame `only` (1-based) in the same layout as a PNG.
int dumpGif(const char* path, long only)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path, &error);
    if (!gif)
        return fail(std::string(path) + ": " + GifErrorString(error));
    std::string problem;
    if (DGifSlurp(gif) != GIF_OK)
        problem = GifErrorString(gif->Error);
    else if (only > gif->ImageCount)
        problem = "has only " + std::to_string(gif->ImageCount) + " frames";
    const int width = gif->SWidth, height = gif->SHeight;
    std::vector<uint8_t> shown(size_t(width) * size_t(height), 0);
    for (int i = 0; problem.empty() && i < gif->ImageCount; ++i) {
        const SavedImage& frame = gif->SavedImages[i];
        const GifImageDesc& d = frame.ImageDesc;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        GraphicsControlBlock control = {};
        control.DelayTime = -1;
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &control);
        const bool inside = d.Left >= 0 && d.Top >= 0 && d.Width > 0 && d.Height > 0 &&
                            d.Left + d.Width <= width && d.Top + d.Height <= height;
        const bool whole = d.Left == 0 && d.Top == 0 && d.Width == width && d.Height == height &&
                           control.TransparentColor == NO_TRANSPARENT_COLOR;
        if (!inside || d.Interlace || !map || (i == 0 && !whole) ||
            (control.DisposalMode != DISPOSAL_UNSPECIFIED && control.DisposalMode != DISPOSE_DO_NOT)) {
            problem = "frame " + std::to_string(i + 1) + " is not one this tool writes";
            break;
        }
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const uint8_t v = frame.RasterBits[size_t(y) * size_t(d.Width) + size_t(x)];
                if (v != control.TransparentColor)
                    shown[size_t(d.Top + y) * size_t(width) + size_t(d.Left + x)] = v;
            }
        if (only && i + 1 != only)
            continue;
        uint8_t palette[768] = {};
        for (int k = 0; k < map->ColorCount && k < 256; ++k) {
            palette[3 * k + 0] = map->Colors[k].Red;
            palette[3 * k + 1] = map->Colors[k].Green;
            palette[3 * k + 2] = map->Colors[k].Blue;
        }
        if (!only)
            std::printf("frame %d delay %d\n", i + 1, control.DelayTime);
        printImage(uint32_t(width), uint32_t(height), palette, shown.data());
    }
    DGifCloseFile(gif, &error);
    return problem.empty() ? 0 : fail(std::string(path) + ": " + problem);
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4 || (argc == 3) || (argc == 4 && std::strcmp(argv[2], "--frame") != 0)) {
        std::fprintf(stderr, "usage: zintra-image-dump FILE.png|FILE.gif [--frame K]\n");
        return 2;
    }
    long only = 0;
    if (argc == 4) {
        char* end = nullptr;
        only = std::strtol(argv[3], &end, 10);
        if (*end != '\0' || only < 1)
            return fail(std::string("bad frame number '") + argv[3] + "'");
    }
    FILE* in = std::fopen(argv[1], "rb");
    if (!in)
        return fail(std::string(argv[1]) + ": cannot be opened");
    unsigned char signature[6] = {};
    const size_t got = std::fread(signature, 1, 6, in);
    std::fclose(in);
    if (got >= 4 && std::memcmp(signature, "\x89PNG", 4) == 0)
        return only > 1 ? fail("a PNG has only frame 1") : dumpPng(argv[1]);
    if (got == 6 && std::memcmp(signature, "GIF", 3) == 0) {
#ifdef ZINTRA_RENDER_HAVE_GIF
        return dumpGif(argv[1], only);
#else
        return fail("this build has no GIF support");
#endif
    }
    return fail(std::string(argv[1]) + ": neither PNG nor GIF");
}
