// The saver's own linear congruential generator: the only source of chance. Each saver
// instance rolls its own.
#pragma once
#include <cstdint>

struct RandomSource {
    uint32_t state;
};

void seedRandom(RandomSource& random, uint32_t seed);
// 0 to 32767: bits 16 to 30 of the new state.
int32_t rollRandom(RandomSource& random);
