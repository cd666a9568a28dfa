// LZSS encoder whose output the saver's decoder reads back exactly.
#include "tools/pack/lzss_encode.h"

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
};
}  // namespace

std::vector<uint8_t> lzssEncode(const uint8_t* data, uint32_t size)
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
                uint32_t length = 0;
                while (length < limit && data[j + length] == data[n + length])
                    ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestSource = j;
                    if (length == limit)
                        break;
                }
            }
        }
        if (bestLength >= minLength) {
            const uint32_t position = (ringStart + bestSource) % ringSize;
            groups.startItem(false);
            groups.out.push_back(uint8_t(position & 0xFF));
            groups.out.push_back(uint8_t(((position >> 8) << 4) | (bestLength - minLength)));
            for (uint32_t k = 0; k < bestLength; ++k)
                insert(n + k);
            n += bestLength;
        } else {
            groups.startItem(true);
            groups.out.push_back(data[n]);
            insert(n);
            ++n;
        }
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
