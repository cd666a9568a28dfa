// The one private heap that every engine buffer comes from; it is destroyed whole.
#pragma once
#include <cstdint>

// A request for n bytes gets the smallest multiple of 32 strictly above n.
inline uint32_t scratchBlockSize(uint32_t n) { return (n + 32u) & ~31u; }

// Returns 1 when a heap exists afterwards, 0 when every attempt failed.
int createScratchHeap();
// A zero-filled block of scratchBlockSize(n) bytes, or null.
void* scratchAlloc(uint32_t n);
// Releases the heap and every block taken from it; harmless without a heap.
void destroyScratchHeap();
