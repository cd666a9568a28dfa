// The LZSS decoder on tiny streams, random streams and the stored sheet, each checked
// against the byte-at-a-time ring decoder; the encoder round trip.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "assets/lzss_decode.h"
#include "assets/sheet_layout.h"
#include "engine/scratch_heap.h"
#include "tests/reference/plain_versions.h"
#include "tools/pack/lzss_encode.h"

namespace {

constexpr uint8_t untouched = 0xA5;
constexpr size_t sentinelBytes = 16;

// Decodes into a buffer prefilled with a marker, sentinels included past the end, and
// expects the byte-at-a-time decoder to leave the same buffer.
std::vector<uint8_t> decode(const std::vector<uint8_t>& stream, uint32_t unpackedLength)
{
    std::vector<uint8_t> output(unpackedLength + sentinelBytes, untouched);
    PackedImage image{uint32_t(stream.size()), unpackedLength, stream.data()};
    EXPECT_EQ(lzssDecode(image, output.data()), output.data());
    std::vector<uint8_t> plain(output.size(), untouched);
    plainLzssDecode(image, plain.data());
    EXPECT_EQ(output, plain) << "the plain decoder disagrees on a stream of " << stream.size() << " bytes";
    return output;
}

// A reference item's two bytes for an absolute ring position and a length of 3 to 18.
std::vector<uint8_t> reference(uint32_t position, uint32_t length)
{
    return {uint8_t(position & 0xFF), uint8_t((position >> 8) << 4 | (length - 3))};
}

std::vector<uint8_t> bytes(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<uint8_t> repeat(uint8_t value, size_t count) { return std::vector<uint8_t>(count, value); }

}  // namespace

TEST(LzssDecode, TinyStreams)
{
    const uint32_t behindStart = 4078;  // the first byte written lands here
    const struct {
        const char* name;
        std::vector<uint8_t> stream;
        uint32_t unpackedLength;
        std::vector<uint8_t> expected;  // the whole output buffer before the sentinels
    } cases[] = {
        {"0xFF: eight literals", bytes({{0xFF, 1, 2, 3, 4, 5, 6, 7, 8}}), 8, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"0x01: one literal then seven references",
         bytes({{0x01, 'A'}, reference(behindStart, 3), reference(behindStart, 3), reference(behindStart, 3),
                reference(behindStart, 3), reference(behindStart, 3), reference(behindStart, 3),
                reference(behindStart, 3)}),
         22, repeat('A', 22)},
        {"0x00: eight references to a ring never written read zeros",
         bytes({{0x00}, reference(0, 3), reference(0, 3), reference(0, 3), reference(0, 3), reference(0, 3),
                reference(0, 3), reference(0, 3), reference(0, 3)}),
         24, repeat(0, 24)},
        {"overlapping reference repeats the last byte", bytes({{0x01, 'x'}, reference(behindStart, 18)}), 19,
         repeat('x', 19)},
        {"a reference running past the end stops exactly there", bytes({{0x01, 'x'}, reference(behindStart, 18)}),
         5, repeat('x', 5)},
        {"a stream ending inside a reference keeps what was written", bytes({{0x01, 'a', 0x12}}), 4,
         {'a', untouched, untouched, untouched}},
        {"a stream ending after a whole group", bytes({{0xFF, 1, 2, 3, 4, 5, 6, 7, 8}}), 10,
         {1, 2, 3, 4, 5, 6, 7, 8, untouched, untouched}},
        {"bytes after the completing item are ignored",
         bytes({{0x03, 'p', 'q'}, reference(0x123, 18), reference(0x456, 18)}), 2, {'p', 'q'}},
        {"an empty stream writes nothing", {}, 3, {untouched, untouched, untouched}},
        {"a zero length writes nothing", bytes({{0xFF, 9, 9}}), 0, {}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> output = decode(c.stream, c.unpackedLength);
        std::vector<uint8_t> expected = c.expected;
        expected.resize(c.unpackedLength, untouched);
        expected.insert(expected.end(), sentinelBytes, untouched);
        EXPECT_EQ(output, expected) << c.name;
    }
}

TEST(LzssDecode, ReferenceBytesGiveAbsoluteRingPositionAndLength)
{
    // 0x23, 0xF5 is ring position 3875, length 8. Output byte j lands at ring
    // (4078 + j) mod 4096, so ring 3875 holds output byte 3893.
    std::vector<uint8_t> literals(3901);
    for (size_t j = 0; j < literals.size(); ++j)
        literals[j] = uint8_t(j % 251 + 1);
    std::vector<uint8_t> stream;
    for (size_t j = 0; j < literals.size(); ++j) {
        if (j % 8 == 0)
            stream.push_back(0xFF);
        stream.push_back(literals[j]);
    }
    // 3901 literals leave five flag bits of the last group: the reference is item six.
    const size_t lastFlag = (literals.size() - 1) / 8 * 9;
    stream[lastFlag] = 0x1F;
    stream.push_back(0x23);
    stream.push_back(0xF5);

    std::vector<uint8_t> output = decode(stream, uint32_t(literals.size() + 8));
    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ(output[literals.size() + k], literals[3893 + k]) << k;
    EXPECT_EQ(output[literals.size() + 8], untouched);
}

// Streams of every kind of item: literals, references into the part of the ring not yet
// written, just behind the write position (overlapping what they write) and anywhere,
// cut off at random places and with random output lengths.
TEST(LzssDecode, RandomStreamsMatchThePlainDecoder)
{
    std::mt19937 generator(1218);
    auto below = [&](uint32_t bound) { return uint32_t(generator() % bound); };
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<uint8_t> stream;
        uint32_t produced = 0;
        const uint32_t groups = 1 + below(trial % 10 == 0 ? 1200 : 60);
        const uint32_t literalShare = below(9);  // of eight
        for (uint32_t g = 0; g < groups; ++g) {
            const size_t flagAt = stream.size();
            stream.push_back(0);
            for (int bit = 0; bit < 8; ++bit) {
                if (below(8) < literalShare) {
                    stream[flagAt] |= uint8_t(1u << bit);
                    stream.push_back(uint8_t(below(4) == 0 ? 0 : generator()));
                    ++produced;
                    continue;
                }
                const uint32_t writeAt = (4078 + produced) % 4096;
                const uint32_t length = 3 + below(16);
                uint32_t position = below(4096);
                switch (below(3)) {
                case 0:
                    position = (writeAt + 4096 - 1 - below(20)) % 4096;
                    break;
                case 1:
                    position = (writeAt + below(4096 - (produced < 4096 ? produced : 4095))) % 4096;
                    break;
                }
                const auto item = reference(position, length);
                stream.insert(stream.end(), item.begin(), item.end());
                produced += length;
            }
        }
        if (below(3) == 0)
            stream.resize(below(uint32_t(stream.size()) + 1));
        const uint32_t unpackedLength = below(4) == 0 ? below(produced + 1) : produced + below(40);
        decode(stream, unpackedLength);
        if (HasFailure())
            return;
    }
}

TEST(LzssRoundTrip, BothParsesDecodeBackExactlyAndTheOptimalOneIsNeverLonger)
{
    std::mt19937 generator(20261218);
    std::vector<uint8_t> noise(70000);
    for (auto& b : noise)
        b = uint8_t(generator());
    std::vector<uint8_t> runs;
    for (int i = 0; i < 200000; ++i)
        runs.push_back(uint8_t((i / 997) % 3 == 0 ? 0 : (i / 13) % 5));
    std::vector<uint8_t> lowEntropy(50000);
    for (auto& b : lowEntropy)
        b = uint8_t(generator() % 3);
    const std::vector<uint8_t> samples[] = {{}, {42}, {1, 2}, {0, 0}, repeat(0, 10000), repeat(0xEE, 4097),
                                            noise, runs, lowEntropy};
    for (const auto& data : samples) {
        std::vector<uint8_t> record = packRecord(data.data(), uint32_t(data.size()));
        PackedImage image = packedImageFromBytes(record.data());
        ASSERT_EQ(image.unpackedLength, data.size());
        ASSERT_EQ(image.packedLength, record.size() - 8);
        std::vector<uint8_t> output(data.size() + 1, untouched);
        lzssDecode(image, output.data());
        output.pop_back();
        EXPECT_EQ(output, data) << "sample of " << data.size() << " bytes";

        const std::vector<uint8_t> greedy = lzssEncodeGreedy(data.data(), uint32_t(data.size()));
        std::vector<uint8_t> greedyOutput(data.size(), untouched);
        lzssDecode(PackedImage{uint32_t(greedy.size()), uint32_t(data.size()), greedy.data()}, greedyOutput.data());
        EXPECT_EQ(greedyOutput, data) << "greedy, sample of " << data.size() << " bytes";
        EXPECT_LE(image.packedLength, greedy.size()) << "sample of " << data.size() << " bytes";
    }
    EXPECT_LT(packRecord(runs.data(), uint32_t(runs.size())).size(), runs.size() / 5);
}

namespace {

// The fewest stream bytes for data, by brute force over what the format allows: at each
// place every one of the 4096 ring positions with every length, played out on a real
// ring, and flag bytes counted exactly.
size_t shortestStreamByBruteForce(const std::vector<uint8_t>& data)
{
    const size_t size = data.size();
    // covers[n]: the byte counts one reference at n can produce correctly.
    std::vector<std::vector<size_t>> covers(size);
    for (size_t n = 0; n < size; ++n) {
        uint8_t ring[4096] = {};
        for (size_t m = 0; m < n; ++m)
            ring[(4078 + m) % 4096] = data[m];
        std::vector<bool> can(19, false);
        for (uint32_t position = 0; position < 4096; ++position) {
            uint8_t trial[4096];
            std::memcpy(trial, ring, sizeof trial);
            size_t matched = 0;
            for (size_t k = 0; k < 18 && n + k < size; ++k) {
                const uint8_t c = trial[(position + k) % 4096];
                if (c != data[n + k])
                    break;
                trial[(4078 + n + k) % 4096] = c;
                ++matched;
            }
            for (size_t length = 3; length <= 18; ++length) {
                const size_t cover = std::min(length, size - n);
                if (matched >= cover)
                    can[cover] = true;
            }
        }
        for (size_t cover = 1; cover <= 18; ++cover)
            if (can[cover])
                covers[n].push_back(cover);
    }
    // best[n][j]: bytes for data[n..) with j items of the open group used (0: none open).
    const size_t unreachable = size_t(-1) / 2;
    std::vector<std::array<size_t, 8>> best(size + 1);
    best[size].fill(0);
    for (size_t n = size; n-- > 0;)
        for (size_t j = 0; j < 8; ++j) {
            const size_t flag = j == 0 ? 1 : 0;
            size_t b = flag + 1 + best[n + 1][(j + 1) % 8];
            for (size_t cover : covers[n])
                b = std::min(b, flag + 2 + best[n + cover][(j + 1) % 8]);
            best[n][j] = b < unreachable ? b : unreachable;
        }
    return best[0][0];
}

}  // namespace

TEST(LzssOptimalParse, NoStreamTheFormatAllowsIsShorter)
{
    std::mt19937 generator(4078);
    // Zeros the untouched ring already holds; a run; a last pair that a reference cut
    // off by the end covers with one flag bit less, which saves the second flag byte.
    std::vector<std::vector<uint8_t>> inputs = {{0, 0, 0, 0, 0}, {7, 7}, repeat(7, 24), {1, 2, 3, 4, 5, 6, 7, 1, 2}};
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<uint8_t> data(1 + generator() % 26);
        const uint32_t alphabet = 2 + trial % 3;
        for (auto& b : data)
            b = uint8_t(generator() % alphabet);
        inputs.push_back(data);
    }
    for (const auto& data : inputs) {
        const std::vector<uint8_t> stream = lzssEncode(data.data(), uint32_t(data.size()));
        std::vector<uint8_t> output(data.size(), untouched);
        lzssDecode(PackedImage{uint32_t(stream.size()), uint32_t(data.size()), stream.data()}, output.data());
        ASSERT_EQ(output, data);
        EXPECT_EQ(stream.size(), shortestStreamByBruteForce(data)) << "input of " << data.size() << " bytes";
    }
}

TEST(StoredSheet, DecodesToTheFullSheetWithItsHeader)
{
    PackedImage image = packedImageFromBytes(packedSheetRecord);
    EXPECT_EQ(image.unpackedLength, 1315204u);
    EXPECT_EQ(image.unpackedLength, sheetBytes);
    std::vector<uint8_t> sheet(image.unpackedLength + sentinelBytes, untouched);
    lzssDecode(image, sheet.data());
    EXPECT_EQ(sheet[0] | sheet[1] << 8, 640);
    EXPECT_EQ(sheet[2] | sheet[3] << 8, 2055);
    EXPECT_EQ(sheet[4], 255) << "the first pixel is the black fill";
    EXPECT_EQ(sheet[image.unpackedLength], untouched);
    std::vector<uint8_t> plain(sheet.size(), untouched);
    plainLzssDecode(image, plain.data());
    EXPECT_EQ(sheet, plain) << "the plain decoder reads the stored sheet differently";

    // Packing again gives a record that decodes to the same bytes.
    sheet.resize(image.unpackedLength);
    std::vector<uint8_t> again = packRecord(sheet.data(), uint32_t(sheet.size()));
    std::vector<uint8_t> check(sheet.size(), untouched);
    lzssDecode(packedImageFromBytes(again.data()), check.data());
    EXPECT_EQ(check, sheet);
}
