// zintra-icon-table: the largest image of a Windows icon (.ico, BMP images) as a C++
// table of ARGB pixels, for the X11 window's _NET_WM_ICON.
//   zintra-icon-table ICON.ico OUT.cpp
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Bytes {
    const std::vector<uint8_t>& data;
    bool has(size_t at, size_t count) const { return at <= data.size() && count <= data.size() - at; }
    uint32_t u16(size_t at) const { return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8; }
    uint32_t u32(size_t at) const { return u16(at) | u16(at + 2) << 16; }
};

int fail(const std::string& path, const std::string& problem)
{
    std::fprintf(stderr, "zintra-icon-table: %s: %s\n", path.c_str(), problem.c_str());
    return 1;
}

// The image at offset: a BITMAPINFOHEADER, its colour table, the colour rows and the
// transparency mask, both bottom-up. Empty with problem set when it is not one.
std::vector<uint32_t> decodeImage(const Bytes& in, size_t at, uint32_t& width, uint32_t& height, std::string& problem)
{
    if (!in.has(at, 40) || in.u32(at) != 40) {
        problem = "the image is not a BMP with a 40-byte header (a PNG image is not read here)";
        return {};
    }
    width = in.u32(at + 4);
    height = in.u32(at + 8) / 2;  // the colour rows, then the mask's
    const uint32_t bits = in.u16(at + 14), compression = in.u32(at + 16);
    uint32_t colours = in.u32(at + 32);
    if (width == 0 || width > 256 || height == 0 || height > 256 || compression != 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
        problem = "unsupported image (" + std::to_string(width) + "x" + std::to_string(height) + ", " +
                  std::to_string(bits) + " bits, compression " + std::to_string(compression) + ")";
        return {};
    }
    if (bits <= 8 && colours == 0)
        colours = 1u << bits;
    if (bits > 8)
        colours = 0;
    const size_t table = at + 40, rows = table + size_t(colours) * 4;
    const size_t stride = (size_t(width) * bits + 31) / 32 * 4, maskStride = (size_t(width) + 31) / 32 * 4;
    const size_t mask = rows + stride * height;
    if (colours > 256 || !in.has(table, size_t(colours) * 4) || !in.has(rows, stride * height) ||
        !in.has(mask, maskStride * height)) {
        problem = "the image runs past the end of the file";
        return {};
    }
    std::vector<uint32_t> argb(size_t(width) * height);
    bool anyAlpha = false;
    for (uint32_t y = 0; y < height; ++y) {
        const size_t row = rows + size_t(height - 1 - y) * stride;
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t bgra;
            if (bits <= 8) {
                const size_t bit = size_t(x) * bits;
                const uint32_t index = (in.data[row + bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                if (index >= colours) {
                    problem = "a pixel names colour " + std::to_string(index) + " of " + std::to_string(colours);
                    return {};
                }
                bgra = in.u32(table + size_t(index) * 4) & 0xFFFFFFu;
            } else {
                const size_t p = row + size_t(x) * (bits / 8);
                bgra = in.data[p] | uint32_t(in.data[p + 1]) << 8 | uint32_t(in.data[p + 2]) << 16;
                if (bits == 32) {
                    bgra |= uint32_t(in.data[p + 3]) << 24;
                    anyAlpha = anyAlpha || in.data[p + 3] != 0;
                }
            }
            argb[size_t(y) * width + x] = bgra;  // 0xAARRGGBB read from B, G, R, A bytes
        }
    }
    // Without an alpha channel of its own, the mask says which pixels show.
    for (uint32_t y = 0; !anyAlpha && y < height; ++y) {
        const size_t row = mask + size_t(height - 1 - y) * maskStride;
        for (uint32_t x = 0; x < width; ++x) {
            const bool hidden = (in.data[row + x / 8] >> (7 - x % 8)) & 1u;
            uint32_t& pixel = argb[size_t(y) * width + x];
            pixel = hidden ? 0 : pixel | 0xFF000000u;
        }
    }
    return argb;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: zintra-icon-table ICON.ico OUT.cpp\n", stderr);
        return 2;
    }
    const std::string path = argv[1];
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return fail(path, "cannot be read");
    const std::vector<uint8_t> data{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const Bytes in{data};
    if (!in.has(0, 6) || in.u16(0) != 0 || in.u16(2) != 1 || in.u16(4) == 0 || !in.has(6, size_t(in.u16(4)) * 16))
        return fail(path, "not an icon file");
    // The widest image; its directory entry says 0 for 256.
    size_t best = 6;
    for (size_t entry = 6; entry < 6 + size_t(in.u16(4)) * 16; entry += 16)
        if ((data[entry] == 0 ? 256 : data[entry]) > (data[best] == 0 ? 256 : data[best]))
            best = entry;
    uint32_t width = 0, height = 0;
    std::string problem;
    const std::vector<uint32_t> argb = decodeImage(in, in.u32(best + 12), width, height, problem);
    if (argb.empty())
        return fail(path, problem);

    std::string out = "// Made by zintra-icon-table from " + path.substr(path.find_last_of('/') + 1) +
                      "; remade by the build.\n#include \"x11/window_icon.h\"\n\n";
    out += "const uint32_t windowIconWidth = " + std::to_string(width) + ";\n";
    out += "const uint32_t windowIconHeight = " + std::to_string(height) + ";\n";
    out += "const uint32_t windowIconPixels[] = {\n";
    for (size_t i = 0; i < argb.size(); ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08x,", argb[i]);
        out += (i % 8 == 0 ? "    " : " ") + std::string(text) + (i % 8 == 7 ? "\n" : "");
    }
    out += "};\n";
    std::FILE* target = std::fopen(argv[2], "wb");
    if (!target || std::fwrite(out.data(), 1, out.size(), target) != out.size() || std::fclose(target) != 0)
        return fail(argv[2], "cannot be written");
    return 0;
}
