/*
 * Exercises the helpers that the containers stand on: error codes, back-off, processor mode,
 * aligned allocation, size limits and semaphore waits. The helpers are called directly with fixed
 * input, except that attribute blocks are judged through LfQueueCreate, which must also leave the
 * caller's handle null. Each semaphore test makes and closes its own object, so the tests need no
 * particular order.
 */
#include "lockfree/LfQueue.h"
#include "lockfree/LfWait.h"
#include "lockfree/detail/LfLimits.h"
#include "lockfree/detail/LfMemory.h"
#include "lockfree/detail/LfProcessor.h"
#include "lockfree/detail/LfWaitObject.h"
#include "lockfree/tests/LfTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace lockfree;
using lockfree::testing::CountingAllocator;
using lockfree::testing::MakeAttributes;

TEST(LfFrame, HresultFromWin32ConvertsOnlyPositiveCodes)
{
    EXPECT_EQ(LfHresultFromWin32(5), LfCode(0x80070005u));
    EXPECT_EQ(LfHresultFromWin32(0), 0);
    // Seen as a signed number this code is already negative, so it passes through unchanged
    // instead of being wrapped a second time.
    EXPECT_EQ(LfHresultFromWin32(0x80070057u), E_INVALIDARG);
    EXPECT_EQ(LfHresultFromWin32(258), LF_E_TIMEOUT);
    // Only the low 16 bits survive the conversion: 0x12345 keeps 0x2345, which is joined to
    // 0x80070000.
    EXPECT_EQ(LfHresultFromWin32(0x12345u), LfCode(0x80072345u));
}

TEST(LfFrame, BackoffMasksDoubleUpTo1023)
{
    // Each step is twice the mask plus one, so the value stays a run of low one bits: 3 gives 7, 7
    // gives 15. The repeated 1023 at the end proves the cap.
    const std::vector<std::uint32_t> expected{0, 1, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 1023};
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(mask, expected[i]) << "pass " << i;
        mask = LfBackoff(mask);
    }
}

TEST(LfFrame, ProcessorModeIsDetectedOnFirstUse)
{
    LfEnsureProcessorMode();
    const auto mode = gLfProcessorMode.load();
    EXPECT_TRUE(mode == LF_MODE_SINGLE || mode == LF_MODE_MULTI);
}

TEST(LfFrame, AlignedAllocationPadsToTheWantedAlignment)
{
    CountingAllocator counting;
    LF_ALLOCATOR allocator{};
    ASSERT_EQ(LfInitAllocator(&allocator, 16, &counting, &CountingAllocator::Alloc, &CountingAllocator::Free),
              1);
    LfByteCounter bytes{0};
    void* raw = nullptr;
    void* memory = LfAllocAligned(&allocator, 96, bytes, &raw);
    ASSERT_NE(memory, nullptr);
    // 223 is 96 + 127, the slack needed to reach a 128-byte boundary from whatever address the
    // callback returns.
    EXPECT_EQ(counting.lastRequest.load(), 223u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % 128, 0u);
    EXPECT_EQ(bytes.load(), 223);
    // The raw pointer goes back, not the aligned one, because the aligned address may lie inside
    // the block.
    LfFreeBytes(&allocator, raw);
    EXPECT_EQ(counting.frees.load(), 1);
}

TEST(LfFrame, AllocatorDescriptorRefusesMissingCallbacksAndOddAlignment)
{
    LF_ALLOCATOR allocator{};
    EXPECT_EQ(LfInitAllocator(&allocator, 16, nullptr, &LfDefaultAlloc, nullptr), 0);
    // 12 is not a power of two and is refused, while 0 in the next call is accepted and stored as
    // an alignment of 1.
    EXPECT_EQ(LfInitAllocator(&allocator, 12, nullptr, &LfDefaultAlloc, &LfDefaultFree), 0);
    EXPECT_EQ(LfInitAllocator(&allocator, 0, nullptr, &LfDefaultAlloc, &LfDefaultFree), 1);
    EXPECT_EQ(allocator.nAlignment, 1u);
}

struct LimitCase
{
    std::int32_t blockSize;
    std::int32_t maxCount;
    std::int32_t wantBlock;
    std::int32_t wantMax;
};

TEST(LfFrame, BlockSizeAndLimitRules)
{
    // Block sizes are held between 16 and 256 and then cut to the limit, so 64 with a limit of 20
    // gives 20. A limit of zero or less becomes -1, meaning unlimited, and 0x7FFFFFF is lowered by
    // one.
    const LimitCase cases[] = {
        {8, 0, 16, -1},
        {1000, 0, 256, -1},
        {64, 20, 20, 20},
        {16, -5, 16, -1},
        {16, 0x7FFFFFF, 16, 0x7FFFFFE},
        {200, 150, 150, 150},
    };
    for (const LimitCase& c : cases)
    {
        const LF_ATTRIBUTES attributes = MakeAttributes(c.blockSize, c.maxCount);
        const LfBlockLimits limits = LfComputeLimits(&attributes, 16);
        EXPECT_EQ(limits.blockSize, c.wantBlock) << c.blockSize << "/" << c.maxCount;
        EXPECT_EQ(limits.maxCount, c.wantMax) << c.blockSize << "/" << c.maxCount;
    }
}

TEST(LfFrame, AttributeBlocksAreChecked)
{
    LF_HANDLE queue = nullptr;
    LF_ATTRIBUTES attributes = MakeAttributes(16, 0);
    attributes.cbSize = 48;
    EXPECT_EQ(LfQueueCreate(&attributes, &queue), E_INVALIDARG);
    EXPECT_EQ(queue, nullptr);

    // Starting again from a valid block leaves the lone allocation callback, with no matching
    // free, as the only reason for refusal.
    attributes = MakeAttributes(16, 0);
    attributes.pfnAlloc = &LfDefaultAlloc;
    EXPECT_EQ(LfQueueCreate(&attributes, &queue), E_INVALIDARG);
    EXPECT_EQ(LfQueueCreate(nullptr, nullptr), E_INVALIDARG);
}

TEST(LfFrame, WaitWithZeroTimeoutReturnsAtOnce)
{
    LfWaitObject* semaphore = LfCreateSemaphore();
    // A zero timeout reports LF_WAIT_TIMEOUT, unlike a real wait that expires, which reports
    // LF_E_TIMEOUT. Callers must tell the two apart.
    EXPECT_EQ(LfWaitForObject(semaphore, 0, 0), LF_WAIT_TIMEOUT);
    EXPECT_EQ(LfWaitHandle(nullptr, 10, 0), LF_WAIT_TIMEOUT);
    LfCloseObject(semaphore);
}

TEST(LfFrame, WaitThatRunsOutOfTimeGivesTheConvertedTimeout)
{
    LfWaitObject* semaphore = LfCreateSemaphore();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LfWaitForObject(semaphore, 20, 0), LF_E_TIMEOUT);
    // The bound is 15 and not 20 so that a coarse system timer does not fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));
    // Two units are released, so exactly two waits succeed and the third runs out of time.
    ASSERT_EQ(LfReleaseSemaphore(semaphore, 2), 0);
    EXPECT_EQ(LfWaitForObject(semaphore, LF_INFINITE, 0), 0);
    EXPECT_EQ(LfWaitForObject(semaphore, 10, 0), 0);
    EXPECT_EQ(LfWaitForObject(semaphore, 10, 0), LF_E_TIMEOUT);
    LfCloseObject(semaphore);
}

TEST(LfFrame, SemaphoreRefusesReleasesBeyondItsMaximum)
{
    LfWaitObject* semaphore = LfCreateSemaphore();
    // The semaphore starts at zero, so this one release fills it to its maximum and a single
    // further unit must be refused.
    ASSERT_EQ(LfReleaseSemaphore(semaphore, LF_SEMAPHORE_MAX), 0);
    EXPECT_EQ(LfReleaseSemaphore(semaphore, 1), LfHresultFromWin32(LF_ERROR_TOO_MANY_POSTS));
    LfCloseObject(semaphore);
}
