// Decoder for the LZSS stream of the packed sheet (4096-byte ring, absolute positions).
#include "assets/lzss_decode.h"

#include <cstring>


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
constexpr uint32_t maxReference = 18;
constexpr uint32_t groupStreamBytes = 1 + 8 * 2;
constexpr uint32_t groupOutputBytes = 8 * maxReference;
// Whole groups run unchecked while the stream holds this one and two more, and the
// output has room for all three: each group writes at least 8 bytes, so the two after it
// cover whatever a full-length copy wrote past the end of a shorter reference.
constexpr uint32_t fastStreamBytes = 3 * groupStreamBytes;
constexpr uint32_t fastOutputBytes = 3 * groupOutputBytes;

inline uint32_t distanceBack(uint32_t n, uint32_t position) { return ((n + ringStart - 1 - position) & 4095u) + 1; }

template <typename Word>
inline Word loadWord(const uint8_t* from)
{
    Word word;
    std::memcpy(&word, from, sizeof word);
    return word;
}

template <typename Word>
inline void storeWord(uint8_t* to, Word word)
{
    std::memcpy(to, &word, sizeof word);
}

// Writes the reference's bytes and up to 15 more, which later items overwrite.
inline void copyReference(uint8_t* output, uint32_t n, uint32_t distance, uint32_t length)
{
    uint8_t* to = output + n;
    if (distance <= n && (distance == 1 || distance >= 8)) {
        // Runs of one byte and copies from at least 8 back, the common references, in
        // 8, 8 and 2 bytes with no branch between them: each load reads only bytes
        // already stored. A run's loads are wasted and its repeated byte taken instead.
        const bool run = distance == 1;
        const uint64_t repeated = uint64_t(to[-1]) * 0x0101010101010101u;
        const uint8_t* from = to - distance;
        const uint64_t first = loadWord<uint64_t>(from);
        storeWord<uint64_t>(to, run ? repeated : first);
        const uint64_t second = loadWord<uint64_t>(from + 8);
        storeWord<uint64_t>(to + 8, run ? repeated : second);
        const uint16_t last = loadWord<uint16_t>(from + 16);
        storeWord<uint16_t>(to + 16, run ? uint16_t(repeated) : last);
    } else if (distance > n) {
        // Reaches back before the output's start, into the ring's zeros.
        for (uint32_t k = 0; k < length; ++k)
            to[k] = n + k >= distance ? output[n + k - distance] : 0;
    } else {
        // Overlaps what it writes, 2 to 7 back: byte by byte, each read after its store.
        const uint8_t* from = to - distance;
        for (uint32_t k = 0; k < length; ++k)
            to[k] = from[k];
    }
}
}  // namespace

uint8_t* lzssDecode(const PackedImage& image, uint8_t* output)
{
    const uint8_t* stream = image.stream;
    const uint32_t end = image.packedLength;
    const uint32_t total = image.unpackedLength;
    uint32_t i = 0;
    uint32_t n = 0;

    while (end - i >= fastStreamBytes && total - n >= fastOutputBytes) {
        uint32_t flags = stream[i++];
        if (flags == 0xFF) {
            storeWord<uint64_t>(output + n, loadWord<uint64_t>(stream + i));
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
