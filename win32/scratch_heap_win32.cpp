// The scratch heap on the platform's private heaps: made once, destroyed whole.
#include <windows.h>

#include <cstring>

#include "engine/scratch_heap.h"

bool createScratchHeap(ScratchHeap& heap)
{
    for (int attempt = 0; attempt < 128 && !heap.state; ++attempt)
        heap.state = HeapCreate(0, 1048576, 0);
    return heap.state != nullptr;
}

void* scratchAlloc(ScratchHeap& heap, uint32_t n)
{
    if (!heap.state)
        (void)createScratchHeap(heap);  // a failure shows as a null block below
    if (!heap.state)
        return nullptr;
    const uint32_t size = scratchBlockSize(n);
    void* block = HeapAlloc(heap.state, 0, size);
    if (block)
        std::memset(block, 0, size);
    return block;
}

void destroyScratchHeap(ScratchHeap& heap)
{
    if (!heap.state)
        return;
    (void)HeapDestroy(heap.state);
    heap.state = nullptr;
}
