// Settings validation on arbitrary records, and the stored kind mask on arbitrary
// words: afterwards every field is within its range (1 to 20 pictures, trail and logo 0
// or 1, at least one kind enabled).
#include <cstdint>
#include <cstring>

#include "settings/settings.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

void checkValid(const Settings& s)
{
    FUZZ_CHECK(s.pictureCount >= pictureCountLowest && s.pictureCount <= pictureCountHighest);
    FUZZ_CHECK(s.trail == 0 || s.trail == 1);
    FUZZ_CHECK(s.showLogo == 0 || s.showLogo == 1);
    FUZZ_CHECK(countEnabledKinds(s) >= 1);
}

}  // namespace

// Input: a Settings record's bytes, then a stored "ObjType" word.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < sizeof(Settings) + 4)
        return 0;
    Settings raw;
    std::memcpy(&raw, data, sizeof raw);
    uint32_t mask = 0;
    std::memcpy(&mask, data + sizeof raw, 4);

    Settings s = raw;
    validateSettings(s);
    checkValid(s);
    // Fields already valid are kept as they were.
    if (raw.pictureCount >= pictureCountLowest && raw.pictureCount <= pictureCountHighest)
        FUZZ_CHECK(s.pictureCount == raw.pictureCount);
    if (raw.trail <= 1)
        FUZZ_CHECK(s.trail == raw.trail);
    if (raw.showLogo <= 1)
        FUZZ_CHECK(s.showLogo == raw.showLogo);
    if (countEnabledKinds(raw) > 0)
        for (int i = 0; i < kindFlagCount; ++i)
            FUZZ_CHECK(kindFlag(s, i) == kindFlag(raw, i));

    // A stored mask as loading applies it: flags of 0 or 1 that store back as the same
    // thirteen bits, or the default selection when no kind bit is set.
    Settings loaded = raw;
    setDefaultSettings(loaded);
    applyKindMask(loaded, mask);
    validateSettings(loaded);
    checkValid(loaded);
    for (int i = 0; i < kindFlagCount; ++i)
        FUZZ_CHECK(kindFlag(loaded, i) <= 1);
    const uint32_t expected = (mask & 0x0FFFu) ? (mask & 0x1FFFu) : 0x0001u;
    FUZZ_CHECK(kindMask(loaded) == expected);
    return 0;
}
