// A private heap that an engine's buffers come from; it is destroyed whole. Each saver
// instance and the shared sheet own one.
#pragma once
#include <cstdint>

// What the heap is on its platform: a heap handle, or the chain of blocks taken so far.
struct ScratchHeap {
    void* state;
};

// A request for n bytes gets the smallest multiple of 32 strictly above n.
inline uint32_t scratchBlockSize(uint32_t n) { return (n + 32u) & ~31u; }

// True when the heap exists afterwards, false when every attempt failed.
bool createScratchHeap(ScratchHeap& heap);
// A zero-filled block of scratchBlockSize(n) bytes, or null; makes the heap if need be.
void* scratchAlloc(ScratchHeap& heap, uint32_t n);
// Releases the heap and every block taken from it; harmless without a heap.
void destroyScratchHeap(ScratchHeap& heap);
