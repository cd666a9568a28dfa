// The block-size rule and the heap's whole-heap lifetime.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/scratch_heap.h"

TEST(ScratchBlockSize, IsTheSmallestMultipleOf32AboveTheRequest)
{
    const struct {
        uint32_t request;
        uint32_t size;
    } cases[] = {{0, 32}, {1, 32}, {31, 32}, {32, 64}, {33, 64}, {63, 64}, {64, 96}, {1032, 1056},
                 {1315204, 1315232}, {0xFFFFFFDFu, 0xFFFFFFE0u}};
    for (const auto& c : cases)
        EXPECT_EQ(scratchBlockSize(c.request), c.size) << "request " << c.request;
}

TEST(ScratchHeap, BlocksComeZeroFilledOverTheirWholeSizeAndGoTogether)
{
    ScratchHeap heap = {};
    destroyScratchHeap(heap);
    destroyScratchHeap(heap);  // twice with no heap is harmless
    auto* block = static_cast<uint8_t*>(scratchAlloc(heap, 31));  // creates the heap first
    ASSERT_NE(block, nullptr);
    for (uint32_t i = 0; i < scratchBlockSize(31); ++i)
        EXPECT_EQ(block[i], 0) << i;
    EXPECT_NE(scratchAlloc(heap, 0), nullptr);
    destroyScratchHeap(heap);
    destroyScratchHeap(heap);
}
