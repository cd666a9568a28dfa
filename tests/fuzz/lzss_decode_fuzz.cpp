// The LZSS decoder on arbitrary streams and declared lengths, into an output of exactly
// that length, checked byte for byte against a plain model of the format.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/lzss_decode.h"
#include "engine/scratch_heap.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr uint32_t largestDeclaredLength = 4u << 20;
constexpr uint8_t untouched = 0xA5;

// The format read one item at a time, as slowly and plainly as it is described.
void modelDecode(const uint8_t* stream, uint32_t packedLength, uint8_t* output, uint32_t unpackedLength)
{
    std::vector<uint8_t> ring(4096, 0);
    uint32_t write = 4078, at = 0, produced = 0;
    auto emit = [&](uint8_t c) {
        output[produced++] = c;
        ring[write] = c;
        write = (write + 1) % 4096;
    };
    while (produced < unpackedLength && at < packedLength) {
        const uint8_t flagByte = stream[at++];
        for (int item = 0; item < 8 && produced < unpackedLength; ++item) {
            if (flagByte >> item & 1) {
                if (at == packedLength)
                    return;
                emit(stream[at++]);
                continue;
            }
            if (at + 2 > packedLength)
                return;
            const uint32_t b0 = stream[at], b1 = stream[at + 1];
            at += 2;
            const uint32_t position = b0 + 256 * (b1 >> 4), length = (b1 & 0x0F) + 3;
            for (uint32_t k = 0; k < length && produced < unpackedLength; ++k)
                emit(ring[(position + k) % 4096]);
        }
    }
}

}  // namespace

// Input: four bytes of declared length, one byte whose low bit chooses the caller's
// buffer or a scratch block and whose other bits the length's scale (256 bytes to
// 4 MiB, so most runs stay quick), then the stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    uint32_t declared = 0;
    std::memcpy(&declared, data, 4);
    const uint32_t scale = 8u + (data[4] >> 1) % 15u;
    declared %= (largestDeclaredLength >> (22u - scale)) + 1;
    const bool intoScratch = data[4] & 1;
    const uint8_t* stream = data + 5;
    const uint32_t packedLength = uint32_t(size - 5);
    const PackedImage image{packedLength, declared, stream};

    // A scratch block comes zero-filled: what the stream does not reach stays 0 there.
    std::vector<uint8_t> expected(declared, intoScratch ? 0 : untouched);
    modelDecode(stream, packedLength, expected.data(), declared);
    if (intoScratch) {
        const uint8_t* block = lzssDecode(image, nullptr);
        FUZZ_CHECK(block != nullptr);
        FUZZ_CHECK(declared == 0 || std::memcmp(block, expected.data(), declared) == 0);
        destroyScratchHeap();
        return 0;
    }
    // Exactly the declared length, so the sanitizer sees a single byte written past it.
    uint8_t* output = static_cast<uint8_t*>(std::malloc(declared ? declared : 1));
    std::memset(output, untouched, declared);
    FUZZ_CHECK(lzssDecode(image, output) == output);
    FUZZ_CHECK(declared == 0 || std::memcmp(output, expected.data(), declared) == 0);
    std::free(output);
    return 0;
}
