// The scratch heap for builds without the platform heap (tools and native tests):
// a chain of blocks that goes in one call, so the engine's lifetime rules still hold.
#include <cstdlib>

#include "engine/scratch_heap.h"

namespace {
struct BlockHeader {
    BlockHeader* next;
};
bool heapExists = false;
BlockHeader* blocks = nullptr;
}  // namespace

int createScratchHeap()
{
    heapExists = true;
    return 1;
}

void* scratchAlloc(uint32_t n)
{
    if (!heapExists)
        createScratchHeap();
    const uint32_t size = scratchBlockSize(n);
    // calloc leaves fresh pages of large blocks untouched: the frame is written whole by
    // the first tick, so creation need not fault it in just to write zeros.
    auto* header = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader) + size));
    if (!header)
        return nullptr;
    header->next = blocks;
    blocks = header;
    return header + 1;
}

void destroyScratchHeap()
{
    while (blocks) {
        BlockHeader* next = blocks->next;
        std::free(blocks);
        blocks = next;
    }
    heapExists = false;
}
