// The scratch heap for builds without the platform heap (tools and native tests):
// a chain of blocks that goes in one call, so the engine's lifetime rules still hold.
#include <cstdlib>
#include <cstring>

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
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
    if (!header)
        return nullptr;
    header->next = blocks;
    blocks = header;
    void* block = header + 1;
    std::memset(block, 0, size);
    return block;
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
