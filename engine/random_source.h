// The saver's own linear congruential generator: the only source of chance.
#pragma once
#include <cstdint>

void seedRandom(uint32_t seed);
// 0 to 32767: bits 16 to 30 of the new state.
int32_t rollRandom();
