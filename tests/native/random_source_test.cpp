// The saver's generator against values worked out separately with 64-bit arithmetic.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/random_source.h"

// Pins the generator down two ways: exact opening sequences for chosen seeds, then the range over
// a long run. Seeding comes before the first roll, and each roll moves the state on.
TEST(RandomSource, FirstValuesForSeveralSeeds)
{
    struct Case {
        uint32_t seed;
        int32_t first[6];
    };
    const Case cases[] = {
        {0u, {38, 7719, 21238, 2437, 8855, 11797}},
        {1u, {41, 18467, 6334, 26500, 19169, 15724}},
        {12345u, {7584, 19164, 25795, 22125, 5828, 23405}},
        {0xFFFFFFFFu, {35, 29739, 3374, 11141, 31308, 7870}},
        // Bit 31 of the state never reaches the result: same values as seed 0.
        {0x80000000u, {38, 7719, 21238, 2437, 8855, 11797}},
    };
    for (const Case& c : cases) {
        RandomSource random;
        seedRandom(random, c.seed);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(rollRandom(random), c.first[k]) << "seed " << c.seed << " value " << k;
    }
}

TEST(RandomSource, StaysWithinFifteenBits)
{
    RandomSource random;
    // A fixed seed repeats the same rolls on each run, so the exact extremes below cannot fail by
    // chance.
    seedRandom(random, 0xDEADBEEFu);
    int32_t lowest = 32767, highest = 0;
    for (int k = 0; k < 200000; ++k) {
        const int32_t v = rollRandom(random);
        lowest = v < lowest ? v : lowest;
        highest = v > highest ? v : highest;
    }
    // Equality also demands that both ends occur: 200000 rolls over 32768 values average about six
    // apiece.
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 32767);
}
