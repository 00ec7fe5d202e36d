/*
 * Checks the aligned allocator's alignment, zero fill and refusals, the counts it keeps while
 * tracking is on, and the integer helpers. The tracking calls take no handle, so their state
 * outlives a test: the tracking test expects it at zero and leaves it switched off.
 */
#include "videocodec/VidMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

TEST(VidMemory, AlignedZeroFilledBlocksKeepTheWholeHeapPointerInFront)
{
    for (std::uint32_t alignment : {1u, 2u, 16u, 64u, 4096u})
    {
        auto* block = static_cast<std::uint8_t*>(VidAlignedAlloc(100, alignment));
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(block) % alignment);
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(0, block[i]);
        void* heap = nullptr;
        // The slot just below the block may itself be misaligned when the alignment is 1 or 2, so
        // it is read with memcpy.
        std::memcpy(&heap, block - sizeof(void*), sizeof(void*));
        EXPECT_LE(reinterpret_cast<std::uintptr_t>(heap),
                  reinterpret_cast<std::uintptr_t>(block) - sizeof(void*));
        // Bounds the padding: with alignment 16 and 8-byte pointers the block starts at most 23
        // bytes after the heap pointer.
        EXPECT_GT(reinterpret_cast<std::uintptr_t>(heap) + alignment + sizeof(void*),
                  reinterpret_cast<std::uintptr_t>(block));
        VidAlignedFree(block);
    }
}

TEST(VidMemory, AlignmentsThatAreNotPowersOfTwoAreRefused)
{
    EXPECT_EQ(nullptr, VidAlignedAlloc(10, 3));
    EXPECT_EQ(nullptr, VidAlignedAlloc(10, 0));
    // Adding the alignment and the pointer slot to this size would wrap round to a tiny request.
    EXPECT_EQ(nullptr, VidAlignedAlloc(SIZE_MAX - 4, 16));
    VidAlignedFree(nullptr);
}

TEST(VidMemory, TrackingStaysDenseAndCountsOnlyWhileOn)
{
    // Allocated before tracking starts, so freeing it later must leave the counts alone.
    void* untracked = VidAlignedAlloc(50, 16);
    EXPECT_EQ(0u, VidGetMemoryInUse());
    EXPECT_EQ(0u, VidGetPeakMemory());
    VidSetMemoryTracking(1);
    void* a = VidAlignedAlloc(100, 16);
    void* b = VidAlignedAlloc(200, 16);
    void* c = VidAlignedAlloc(300, 32);
    EXPECT_EQ(600u, VidGetMemoryInUse());
    EXPECT_EQ(3u, VidGetTrackedBlockCount());
    VidAlignedFree(a); // out of order: the last entry takes its slot
    EXPECT_EQ(500u, VidGetMemoryInUse());
    EXPECT_EQ(2u, VidGetTrackedBlockCount());
    VidAlignedFree(untracked);
    EXPECT_EQ(2u, VidGetTrackedBlockCount());
    VidAlignedFree(c);
    VidAlignedFree(b);
    EXPECT_EQ(0u, VidGetMemoryInUse());
    // The peak of 100 + 200 + 300 outlasts the frees and goes back to zero only when tracking
    // ends.
    EXPECT_EQ(600u, VidGetPeakMemory());
    VidEndMemoryTracking();
    EXPECT_EQ(0u, VidGetPeakMemory());
    VidSetMemoryTracking(0);
    EXPECT_EQ(0u, VidGetMemoryInUse());
}

TEST(VidMemory, IntegerChecks)
{
    EXPECT_EQ(1, VidIsPowerOfTwo(1));
    EXPECT_EQ(1, VidIsPowerOfTwo(0x80000000u));
    EXPECT_EQ(0, VidIsPowerOfTwo(0));
    EXPECT_EQ(0, VidIsPowerOfTwo(12));
    EXPECT_EQ(1, VidDividesEvenly(12, 4));
    EXPECT_EQ(0, VidDividesEvenly(12, 5));
    EXPECT_EQ(0, VidDividesEvenly(12, 0));
}

} // namespace
