// LZSS encoder whose output the saver's decoder reads back exactly.
#include "tools/pack/lzss_encode.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint32_t ringSize = 4096;
constexpr uint32_t ringStart = 4078;
constexpr uint32_t minLength = 3;
constexpr uint32_t maxLength = 18;
// A source further back than this may have been overwritten in the ring by the time
// the decoder reads it.
constexpr uint32_t maxDistance = ringSize - 1;
constexpr uint32_t hashSize = 1u << 15;
constexpr int maxChain = 512;
constexpr uint32_t none = 0xFFFFFFFFu;

uint32_t hash3(const uint8_t* p) { return ((p[0] << 10) ^ (p[1] << 5) ^ p[2]) & (hashSize - 1); }

// How many bytes from a and b agree, at most limit; b may run on into what a matches.
uint32_t commonLength(const uint8_t* a, const uint8_t* b, uint32_t limit)
{
    uint32_t length = 0;
    while (length < limit && a[length] == b[length])
        ++length;
    return length;
}

struct Groups {
    std::vector<uint8_t> out;
    size_t flagAt = 0;
    int items = 8;

    void startItem(bool literal)
    {
        if (items == 8) {
            flagAt = out.size();
            out.push_back(0);
            items = 0;
        }
        if (literal)
            out[flagAt] |= uint8_t(1u << items);
        ++items;
    }
    void literal(uint8_t value)
    {
        startItem(true);
        out.push_back(value);
    }
    // An absolute ring position and a length of 3 to 18.
    void reference(uint32_t position, uint32_t length)
    {
        startItem(false);
        out.push_back(uint8_t(position & 0xFF));
        out.push_back(uint8_t(((position >> 8) << 4) | (length - minLength)));
    }
};
}  // namespace

std::vector<uint8_t> lzssEncodeGreedy(const uint8_t* data, uint32_t size)
{
    std::vector<uint32_t> head(hashSize, none);
    std::vector<uint32_t> previous(size, none);
    Groups groups;

    auto insert = [&](uint32_t at) {
        if (at + minLength > size)
            return;
        uint32_t h = hash3(data + at);
        previous[at] = head[h];
        head[h] = at;
    };

    uint32_t n = 0;
    while (n < size) {
        uint32_t bestLength = 0;
        uint32_t bestSource = 0;
        if (n + minLength <= size) {
            const uint32_t limit = size - n < maxLength ? size - n : maxLength;
            int chain = 0;
            for (uint32_t j = head[hash3(data + n)]; j != none && n - j <= maxDistance && chain < maxChain;
                 j = previous[j], ++chain) {
                const uint32_t length = commonLength(data + j, data + n, limit);
                if (length > bestLength) {
                    bestLength = length;
                    bestSource = j;
                    if (length == limit)
                        break;
                }
            }
        }
        if (bestLength >= minLength) {
            groups.reference((ringStart + bestSource) % ringSize, bestLength);
            for (uint32_t k = 0; k < bestLength; ++k)
                insert(n + k);
            n += bestLength;
        } else {
            groups.literal(data[n]);
            insert(n);
            ++n;
        }
    }
    return groups.out;
}

// The optimal parse. Every position gets its longest match, found among all 4096 ring
// slots: the data so far and, before it, the zero-filled ring start (as 4096 zeros in
// front of the data). Any shorter length from 3 up is that match's prefix, so the
// shortest stream follows from the end backwards: a literal costs 9 bits (its flag
// and byte), a reference 17, and the flag bytes round the bit count up to bytes.
std::vector<uint8_t> lzssEncode(const uint8_t* data, uint32_t size)
{
    std::vector<uint8_t> padded(ringSize + size_t(size) + 2, 0);
    std::copy(data, data + size, padded.begin() + ringSize);
    const uint8_t* z = padded.data();
    const uint32_t zSize = ringSize + size;

    std::vector<uint32_t> head(hashSize, none);
    std::vector<uint32_t> previous(zSize, none);
    auto insert = [&](uint32_t at) {
        uint32_t h = hash3(z + at);
        previous[at] = head[h];
        head[h] = at;
    };
    for (uint32_t at = 0; at < ringSize; ++at)
        insert(at);

    // Longest match length and its source (a data index, negative in the zero start).
    std::vector<uint8_t> matchLength(size, 0);
    std::vector<int32_t> matchSource(size, 0);
    for (uint32_t n = 0; n < size; ++n) {
        const uint32_t at = ringSize + n;
        const uint32_t limit = size - n < maxLength ? size - n : maxLength;
        uint32_t best = 0;
        uint32_t bestAt = 0;
        if (limit >= minLength) {
            for (uint32_t j = head[hash3(z + at)]; j != none && at - j <= ringSize; j = previous[j]) {
                if (z[j + best] != z[at + best])
                    continue;
                const uint32_t length = commonLength(z + j, z + at, limit);
                if (length > best) {
                    best = length;
                    bestAt = j;
                    if (length == limit)
                        break;
                }
            }
        } else {
            // The last one or two bytes: a reference may cover them, cut off by the end.
            for (uint32_t j = at - 1; at - j <= ringSize && best < limit; --j) {
                if (commonLength(z + j, z + at, limit) == limit) {
                    best = limit;
                    bestAt = j;
                }
            }
        }
        matchLength[n] = uint8_t(best);
        matchSource[n] = int32_t(bestAt) - int32_t(ringSize);
        insert(at);
    }

    // bits[n]: the fewest bits that code data[n..size); step[n]: 0 for a literal there,
    // else the bytes its reference covers.
    std::vector<uint64_t> bits(size + 1, 0);
    std::vector<uint8_t> step(size, 0);
    for (uint32_t n = size; n-- > 0;) {
        bits[n] = 9 + bits[n + 1];
        const uint32_t longest = matchLength[n];
        if (size - n < minLength) {
            if (longest == size - n && 17 < bits[n]) {
                bits[n] = 17;
                step[n] = uint8_t(longest);
            }
            continue;
        }
        for (uint32_t length = minLength; length <= longest; ++length)
            if (17 + bits[n + length] < bits[n]) {
                bits[n] = 17 + bits[n + length];
                step[n] = uint8_t(length);
            }
    }

    Groups groups;
    for (uint32_t n = 0; n < size;) {
        const uint32_t length = step[n];
        if (length == 0) {
            groups.literal(data[n]);
            n += 1;
            continue;
        }
        const uint32_t position = uint32_t(int32_t(ringStart) + matchSource[n] + int32_t(ringSize)) % ringSize;
        groups.reference(position, length < minLength ? minLength : length);
        n += length;
    }
    return groups.out;
}

std::vector<uint8_t> packRecord(const uint8_t* data, uint32_t size)
{
    std::vector<uint8_t> stream = lzssEncode(data, size);
    std::vector<uint8_t> record(8);
    const uint32_t packedLength = uint32_t(stream.size());
    for (int i = 0; i < 4; ++i) {
        record[i] = uint8_t(packedLength >> (8 * i));
        record[4 + i] = uint8_t(size >> (8 * i));
    }
    record.insert(record.end(), stream.begin(), stream.end());
    return record;
}
