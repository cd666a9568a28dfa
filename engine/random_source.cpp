// The saver's own linear congruential generator: the only source of chance.
#include "engine/random_source.h"

static uint32_t randomState = 1;

void seedRandom(uint32_t seed) { randomState = seed; }

int32_t rollRandom()
{
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int32_t>((randomState >> 16) & 0x7FFFu);
}
