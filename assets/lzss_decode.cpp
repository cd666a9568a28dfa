// Decoder for the LZSS stream of the packed sheet (4096-byte ring, absolute positions).
#include "assets/lzss_decode.h"

#include <cstring>

#include "engine/scratch_heap.h"

PackedImage packedImageFromBytes(const uint8_t* record)
{
    auto word = [record](int at) {
        return uint32_t(record[at]) | uint32_t(record[at + 1]) << 8 | uint32_t(record[at + 2]) << 16 |
               uint32_t(record[at + 3]) << 24;
    };
    return PackedImage{word(0), word(4), record + 8};
}

// The output itself is the window: ring slot `position` holds the output byte `distance`
// back from the write position, 1 to 4096; before the start of the output it holds zero.
namespace {
constexpr uint32_t ringStart = 4078;
constexpr uint32_t groupStreamBytes = 1 + 8 * 2;
constexpr uint32_t groupOutputBytes = 8 * 18;

inline uint32_t distanceBack(uint32_t n, uint32_t position) { return ((n + ringStart - 1 - position) & 4095u) + 1; }

template <uint32_t bytes>
inline void moveBytes(uint8_t* to, const uint8_t* from)
{
    uint8_t chunk[bytes];
    std::memcpy(chunk, from, bytes);
    std::memcpy(to, chunk, bytes);
}

// Exactly `length` (3 to 18) bytes from a source that ends at or before `to`: two
// fixed-size moves that overlap in the middle, every load before its store.
inline void copyBehind(uint8_t* to, const uint8_t* from, uint32_t length)
{
    if (length >= 16) {
        uint8_t head[16], tail[16];
        std::memcpy(head, from, 16);
        std::memcpy(tail, from + length - 16, 16);
        std::memcpy(to, head, 16);
        std::memcpy(to + length - 16, tail, 16);
    } else if (length >= 8) {
        uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + length - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + length - 8, &tail, 8);
    } else if (length >= 4) {
        uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + length - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + length - 4, &tail, 4);
    } else {
        uint16_t head, tail;
        std::memcpy(&head, from, 2);
        std::memcpy(&tail, from + length - 2, 2);
        std::memcpy(to, &head, 2);
        std::memcpy(to + length - 2, &tail, 2);
    }
}

// A reference of `length` bytes at output count n, byte by byte where it overlaps
// what it writes or reaches back before the output's start.
inline void copyReference(uint8_t* output, uint32_t n, uint32_t distance, uint32_t length)
{
    if (distance > n) {
        for (uint32_t k = 0; k < length; ++k)
            output[n + k] = n + k >= distance ? output[n + k - distance] : 0;
    } else if (distance >= length) {
        copyBehind(output + n, output + n - distance, length);
    } else if (distance == 1) {
        std::memset(output + n, output[n - 1], length);
    } else {
        for (uint32_t k = 0; k < length; ++k)
            output[n + k] = output[n + k - distance];
    }
}
}  // namespace

uint8_t* lzssDecode(const PackedImage& image, uint8_t* output)
{
    if (!output) {
        output = static_cast<uint8_t*>(scratchAlloc(image.unpackedLength));
        if (!output)
            return nullptr;
    }
    const uint8_t* stream = image.stream;
    const uint32_t end = image.packedLength;
    const uint32_t total = image.unpackedLength;
    uint32_t i = 0;
    uint32_t n = 0;

    // Whole groups while neither the stream nor the output can run out inside one.
    while (end - i >= groupStreamBytes && total - n >= groupOutputBytes) {
        uint32_t flags = stream[i++];
        if (flags == 0xFF) {
            moveBytes<8>(output + n, stream + i);
            i += 8;
            n += 8;
            continue;
        }
        for (int item = 0; item < 8; ++item, flags >>= 1) {
            if (flags & 1u) {
                output[n++] = stream[i++];
                continue;
            }
            const uint32_t b0 = stream[i];
            const uint32_t b1 = stream[i + 1];
            i += 2;
            const uint32_t length = (b1 & 0x0Fu) + 3;
            copyReference(output, n, distanceBack(n, b0 | (b1 >> 4) << 8), length);
            n += length;
        }
    }

    // The last groups, checking every byte against both ends.
    uint32_t flags = 0;
    while (n < total) {
        flags >>= 1;
        if ((flags & 0x100u) == 0) {
            if (i == end)
                break;
            flags = stream[i++] | 0xFF00u;  // the high ones count down the group's items
        }
        if (flags & 1u) {
            if (i == end)
                break;
            output[n++] = stream[i++];
            continue;
        }
        if (end - i < 2)
            break;
        const uint32_t b0 = stream[i];
        const uint32_t b1 = stream[i + 1];
        i += 2;
        const uint32_t distance = distanceBack(n, b0 | (b1 >> 4) << 8);
        for (uint32_t k = (b1 & 0x0Fu) + 3; k > 0 && n < total; --k, ++n)
            output[n] = n >= distance ? output[n - distance] : 0;
    }
    return output;
}
