// The 8-bit frame turned into a TrueColor image through the palette, or into the
// pixels of a colormap that holds the palette, one to one or stretched to a smaller
// client, without Xlib so it is tested natively.
#include "present/pixel_conversion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The lowest bit of a mask and how many bits it runs for; false unless one run.
bool maskRun(uint32_t mask, int32_t& shift, int32_t& bits)
{
    if (mask == 0)
        return false;
    shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    bits = 0;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1u))
        ++bits;
    return shift + bits == 32 || (mask >> (shift + bits)) == 0;
}

// An 8-bit component widened or narrowed to the mask, rounded to nearest.
uint32_t scaleComponent(uint8_t value, int32_t shift, int32_t bits)
{
    const uint64_t top = (uint64_t(1) << bits) - 1;
    return uint32_t((uint64_t(value) * top + 127) / 255) << shift;
}

int64_t ceilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

void storePixel(uint8_t* at, uint32_t value, const PixelLayout& layout)
{
    const int32_t n = layout.bytesPerPixel;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t byte = layout.msbFirst ? n - 1 - k : k;
        at[k] = uint8_t(value >> (8 * byte));
    }
}

// Pixels of the machine's own byte order, kept free of aliasing so the compiler keeps
// everything in registers.
template <typename Pixel>
void copyRowNative(const uint8_t* __restrict source, const uint32_t* __restrict table, uint8_t* __restrict out,
                   int32_t count)
{
    for (int32_t x = 0; x < count; ++x) {
        const Pixel pixel = Pixel(table[source[x]]);
        std::memcpy(out + size_t(x) * sizeof pixel, &pixel, sizeof pixel);
    }
}

// One canvas row's pixels each repeated block times across, the machine's own order:
// the cut blocks at the ends pixel by pixel, the whole ones between a block at a time
// (Block is the block when known here, so those loops unroll; else 0).
// 4-byte pixels of the machine's own order. Where SSE2 is there, four at a time bypass
// the cache: the image is read by the server or the compositor, not by us, and a line
// written whole is then not first read in.
void copyRowNative32(const uint8_t* __restrict source, const uint32_t* __restrict table, uint8_t* __restrict out,
                     int32_t count)
{
#if defined(__SSE2__)
    int32_t x = 0;
    for (; x < count && (reinterpret_cast<uintptr_t>(out + size_t(x) * 4) & 15) != 0; ++x) {
        const uint32_t pixel = table[source[x]];
        std::memcpy(out + size_t(x) * 4, &pixel, 4);
    }
    for (; x + 4 <= count; x += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + size_t(x) * 4),
                         _mm_setr_epi32(int(table[source[x]]), int(table[source[x + 1]]), int(table[source[x + 2]]),
                                        int(table[source[x + 3]])));
    for (; x < count; ++x) {
        const uint32_t pixel = table[source[x]];
        std::memcpy(out + size_t(x) * 4, &pixel, 4);
    }
#else
    copyRowNative<uint32_t>(source, table, out, count);
#endif
}

template <typename Pixel, int32_t Block>
void blockRowNative(const uint8_t* __restrict source, const uint32_t* __restrict table, uint8_t* __restrict out,
                    int32_t left, int32_t right, int32_t block)
{
    if (Block != 0)
        block = Block;
    const auto put = [out](int32_t at, Pixel pixel) { std::memcpy(out + size_t(at) * sizeof pixel, &pixel, sizeof pixel); };
    int32_t x = left;
    const int32_t firstWhole = std::min(right, (left + block - 1) / block * block);
    for (; x < firstWhole; ++x)
        put(x, Pixel(table[source[x / block]]));
    const int32_t lastWhole = std::max(x, right / block * block);
    for (int32_t sx = x / block; x < lastWhole; ++sx) {
        const Pixel pixel = Pixel(table[source[sx]]);
        for (int32_t k = 0; k < block; ++k)
            put(x + k, pixel);
        x += block;
    }
    for (; x < right; ++x)
        put(x, Pixel(table[source[x / block]]));
}

template <typename Pixel>
void blockRowOfSize(const uint8_t* source, const uint32_t* table, uint8_t* out, int32_t left, int32_t right,
                    int32_t block)
{
    if (block == 2)
        blockRowNative<Pixel, 2>(source, table, out, left, right, block);
    else if (block == 3)
        blockRowNative<Pixel, 3>(source, table, out, left, right, block);
    else if (block == 4)
        blockRowNative<Pixel, 4>(source, table, out, left, right, block);
    else
        blockRowNative<Pixel, 0>(source, table, out, left, right, block);
}

// A block's later rows, copies of its first. Where SSE2 is there the copies bypass the
// cache: the image is far larger than it, and so each line written is not first read.
void copyRow(uint8_t* __restrict to, const uint8_t* __restrict from, size_t bytes)
{
#if defined(__SSE2__)
    size_t k = 0;
    for (; k < bytes && (reinterpret_cast<uintptr_t>(to + k) & 15) != 0; ++k)
        to[k] = from[k];
    for (; k + 16 <= bytes; k += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + k),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
    for (; k < bytes; ++k)
        to[k] = from[k];
#else
    std::memcpy(to, from, bytes);
#endif
}

// The whole-number enlargement: each canvas row converted once into the image's first
// row of its block, the block's other rows copies of it.
void convertRectInBlocks(const ChangedRect& r, const FrameView& frame, const uint32_t table[256],
                         const PixelLayout& layout, const ImageView& image, int32_t block, bool nativeOrder)
{
    const int32_t n = layout.bytesPerPixel;
    const size_t stride = size_t(image.stride);
    const size_t rowBytes = size_t(r.right - r.left) * size_t(n);
    for (int32_t y = r.top; y < r.bottom;) {
        const int32_t sy = y / block;
        const int32_t rows = std::min(r.bottom, (sy + 1) * block) - y;
        const uint8_t* source = frame.pixels + size_t(sy) * size_t(frame.pitch);
        uint8_t* first = image.data + size_t(y) * stride;
        if (nativeOrder && n == 4)
            blockRowOfSize<uint32_t>(source, table, first, r.left, r.right, block);
        else if (nativeOrder && n == 2)
            blockRowOfSize<uint16_t>(source, table, first, r.left, r.right, block);
        else if (n == 1)
            blockRowOfSize<uint8_t>(source, table, first, r.left, r.right, block);
        else
            for (int32_t x = r.left; x < r.right; ++x)
                storePixel(first + size_t(x) * size_t(n), table[source[x / block]], layout);
        const uint8_t* converted = first + size_t(r.left) * size_t(n);
        for (int32_t row = 1; row < rows; ++row)
            copyRow(first + size_t(row) * stride + size_t(r.left) * size_t(n), converted, rowBytes);
        y += rows;
    }
#if defined(__SSE2__)
    // The streamed rows are in memory before the server is told to read them.
    _mm_sfence();
#endif
}

}  // namespace

bool buildPixelTable(const uint8_t palette[256][3], const PixelLayout& layout, uint32_t table[256])
{
    if (layout.bytesPerPixel < 2 || layout.bytesPerPixel > 4)
        return false;
    const uint32_t masks[3] = {layout.redMask, layout.greenMask, layout.blueMask};
    int32_t shift[3], bits[3];
    const uint64_t pixelLimit = uint64_t(1) << (8 * layout.bytesPerPixel);
    for (int c = 0; c < 3; ++c)
        if (!maskRun(masks[c], shift[c], bits[c]) || uint64_t(masks[c]) >= pixelLimit)
            return false;
    if (uint64_t(layout.opaqueBits) >= pixelLimit)
        return false;
    for (int i = 0; i < 256; ++i) {
        uint32_t value = layout.opaqueBits;
        for (int c = 0; c < 3; ++c)
            value |= scaleComponent(palette[i][c], shift[c], bits[c]);
        table[i] = value;
    }
    return true;
}

void buildIndexPixelTable(uint32_t table[256])
{
    for (uint32_t i = 0; i < 256; ++i)
        table[i] = i;
}

ChangedRect imageRectForFrameRect(const ChangedRect& r, const FrameView& frame, const ImageView& image)
{
    // Image x shows a frame column in [left, right) exactly when
    // x >= left * iw / fw and x < right * iw / fw, both rounded up.
    const int64_t fw = frame.width, fh = frame.height, iw = image.width, ih = image.height;
    ChangedRect out;
    out.left = int32_t(ceilDiv(int64_t(r.left) * iw, fw));
    out.right = int32_t(ceilDiv(int64_t(r.right) * iw, fw));
    out.top = int32_t(ceilDiv(int64_t(r.top) * ih, fh));
    out.bottom = int32_t(ceilDiv(int64_t(r.bottom) * ih, fh));
    return out;
}

void convertRect(const ChangedRect& r, const FrameView& frame, const uint32_t table[256], const PixelLayout& layout,
                 const ImageView& image)
{
    const int32_t n = layout.bytesPerPixel;
    const bool oneToOne = frame.width == image.width && frame.height == image.height;
    // The usual images: pixels of 4, 2 or 1 bytes in the machine's own order.
    uint16_t probe = 1;
    uint8_t firstByte;
    std::memcpy(&firstByte, &probe, 1);
    const bool nativeOrder = n == 1 || (layout.msbFirst != 0) == (firstByte == 0);
    // Blocks of a whole number of pixels: x * w / (w * block) is x / block exactly.
    const int32_t block = frame.width > 0 ? image.width / frame.width : 0;
    if (!oneToOne && block > 1 && image.width == frame.width * block && image.height == frame.height * block) {
        convertRectInBlocks(r, frame, table, layout, image, block, nativeOrder);
        return;
    }
    const int32_t left = r.left, right = r.right;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const int32_t sy = oneToOne ? y : int32_t(int64_t(y) * frame.height / image.height);
        const uint8_t* source = frame.pixels + size_t(sy) * size_t(frame.pitch);
        uint8_t* row = image.data + size_t(y) * size_t(image.stride);
        if (oneToOne && nativeOrder && n != 3) {
            uint8_t* out = row + size_t(left) * size_t(n);
            if (n == 4)
                copyRowNative32(source + left, table, out, right - left);
            else if (n == 2)
                copyRowNative<uint16_t>(source + left, table, out, right - left);
            else
                copyRowNative<uint8_t>(source + left, table, out, right - left);
            continue;
        }
        for (int32_t x = left; x < right; ++x) {
            const int32_t sx = oneToOne ? x : int32_t(int64_t(x) * frame.width / image.width);
            storePixel(row + size_t(x) * size_t(n), table[source[sx]], layout);
        }
    }
#if defined(__SSE2__)
    // The streamed pixels are in memory before the server is told to read them.
    _mm_sfence();
#endif
}
