// The scratch heap for builds without the platform heap (tools, tests and the X11 front
// end): a chain of blocks that goes in one call, so the engine's lifetime rules still hold.
#include <cstdlib>

#include "engine/scratch_heap.h"

namespace {
struct BlockHeader {
    BlockHeader* next;
};
// A heap with no block yet still has to be told apart from no heap: its state points
// here, and nothing ever writes through it.
const BlockHeader emptyChain = {nullptr};
}  // namespace

bool createScratchHeap(ScratchHeap& heap)
{
    if (!heap.state)
        heap.state = const_cast<BlockHeader*>(&emptyChain);
    return true;
}

void* scratchAlloc(ScratchHeap& heap, uint32_t n)
{
    (void)createScratchHeap(heap);
    const uint32_t size = scratchBlockSize(n);
    // calloc leaves fresh pages of large blocks untouched: the frame is written whole by
    // the first tick, so creation need not fault it in just to write zeros.
    auto* header = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader) + size));
    if (!header)
        return nullptr;
    auto* chain = static_cast<BlockHeader*>(heap.state);
    header->next = chain == &emptyChain ? nullptr : chain;
    heap.state = header;
    return header + 1;
}

void destroyScratchHeap(ScratchHeap& heap)
{
    auto* block = static_cast<BlockHeader*>(heap.state);
    while (block && block != &emptyChain) {
        BlockHeader* next = block->next;
        std::free(block);
        block = next;
    }
    heap.state = nullptr;
}
