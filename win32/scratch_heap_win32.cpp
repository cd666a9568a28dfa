// The scratch heap on the platform's private heaps: made once, destroyed whole.
#include <windows.h>

#include <cstring>

#include "engine/scratch_heap.h"

static HANDLE scratchHeap = nullptr;

int createScratchHeap()
{
    for (int attempt = 0; attempt < 128 && !scratchHeap; ++attempt)
        scratchHeap = HeapCreate(0, 1048576, 0);
    return scratchHeap != nullptr;
}

void* scratchAlloc(uint32_t n)
{
    if (!scratchHeap)
        (void)createScratchHeap();  // a failure shows as a null block below
    if (!scratchHeap)
        return nullptr;
    const uint32_t size = scratchBlockSize(n);
    void* block = HeapAlloc(scratchHeap, 0, size);
    if (block)
        std::memset(block, 0, size);
    return block;
}

void destroyScratchHeap()
{
    if (!scratchHeap)
        return;
    (void)HeapDestroy(scratchHeap);
    scratchHeap = nullptr;
}
