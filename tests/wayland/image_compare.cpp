// zintra-wayland-compare SHOT.png REFERENCE.png: how many pixels of a screenshot differ
// from the render tool's frame, both read as red-green-blue. Exit 0 when none do, 1 when
// some do or the sizes differ, 2 when a file cannot be read.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool readRgb(const char* path, png_image& image, std::vector<png_byte>& pixels)
{
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        return false;
    image.format = PNG_FORMAT_RGB;
    pixels.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: zintra-wayland-compare SHOT.png REFERENCE.png\n");
        return 2;
    }
    png_image shot, reference;
    std::vector<png_byte> a, b;
    if (!readRgb(argv[1], shot, a) || !readRgb(argv[2], reference, b)) {
        std::fprintf(stderr, "zintra-wayland-compare: cannot read %s or %s\n", argv[1], argv[2]);
        return 2;
    }
    if (shot.width != reference.width || shot.height != reference.height) {
        std::printf("size %ux%u, expected %ux%u\n", shot.width, shot.height, reference.width, reference.height);
        return 1;
    }
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); i += 3)
        differing += std::memcmp(&a[i], &b[i], 3) != 0;
    std::printf("%zu of %zu pixels differ\n", differing, a.size() / 3);
    return differing == 0 ? 0 : 1;
}
