// The LZSS decoder on arbitrary streams and declared lengths, into an output of exactly
// that length, checked byte for byte against the plain byte-at-a-time decoder.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/lzss_decode.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/reference/plain_versions.h"

namespace {

constexpr uint32_t largestDeclaredLength = 4u << 20;
constexpr uint8_t untouched = 0xA5;

}  // namespace

// Input: four bytes of declared length, one byte whose low bit chooses a zero-filled
// output (as the sheet's block) or a marked one, and whose other bits the length's scale (256 bytes to
// 4 MiB, so most runs stay quick), then the stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    uint32_t declared = 0;
    std::memcpy(&declared, data, 4);
    const uint32_t scale = 8u + (data[4] >> 1) % 15u;
    declared %= (largestDeclaredLength >> (22u - scale)) + 1;
    const bool zeroFilled = data[4] & 1;
    const uint8_t* stream = data + 5;
    const uint32_t packedLength = uint32_t(size - 5);
    const PackedImage image{packedLength, declared, stream};

    // The sheet's block comes zero-filled: what the stream does not reach stays 0 there.
    const uint8_t fill = zeroFilled ? 0 : untouched;
    std::vector<uint8_t> expected(declared, fill);
    plainLzssDecode(image, expected.data());
    // Exactly the declared length, so the sanitizer sees a single byte written past it.
    uint8_t* output = static_cast<uint8_t*>(std::malloc(declared ? declared : 1));
    std::memset(output, fill, declared);
    FUZZ_CHECK(lzssDecode(image, output) == output);
    FUZZ_CHECK(declared == 0 || std::memcmp(output, expected.data(), declared) == 0);
    std::free(output);
    return 0;
}
