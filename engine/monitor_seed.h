// The seed of each monitor's saver instance when the saver runs one per monitor.
#pragma once
#include <cstdint>

// Monitors must not move in lockstep, so each instance gets its own seed, spaced by the
// golden-ratio constant (wrapping at 32 bits) so that neighbouring indices start far
// apart. Monitor 0, the primary, keeps the seed unchanged: a single monitor shows
// exactly what the saver showed before it ran an instance per monitor.
inline uint32_t monitorSeed(uint32_t seed, int32_t monitorIndex)
{
    return seed + uint32_t(monitorIndex) * 0x9E3779B9u;
}
