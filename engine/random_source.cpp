// The saver's own linear congruential generator: the only source of chance.
#include "engine/random_source.h"

void seedRandom(RandomSource& random, uint32_t seed) { random.state = seed; }

int32_t rollRandom(RandomSource& random)
{
    random.state = random.state * 214013u + 2531011u;
    return static_cast<int32_t>((random.state >> 16) & 0x7FFFu);
}
