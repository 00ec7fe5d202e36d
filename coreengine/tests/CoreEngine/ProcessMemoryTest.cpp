#include "coreengine/ProcessMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizedAllocator = true;
#else
constexpr bool kSanitizedAllocator = false;
#endif

// A freed block of a texture's size is handed out again rather than given back to the system.
TEST(ProcessMemory, AFreedLargeBlockServesTheNextAllocation)
{
    if (kSanitizedAllocator)
        GTEST_SKIP() << "the sanitizer's allocator keeps its own rules";
    ASSERT_TRUE(KeepFreedMemoryForReuse());
    constexpr std::size_t kBlock = 8 * 1024 * 1024;
    void* first = std::malloc(kBlock);
    ASSERT_NE(nullptr, first);
    std::memset(first, 1, kBlock);
    const auto firstAddress = reinterpret_cast<std::uintptr_t>(first);
    std::free(first);
    void* second = std::malloc(kBlock);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(firstAddress, reinterpret_cast<std::uintptr_t>(second));
    std::free(second);
}

// Only whole large pages inside the block are advised: never a byte before or after it.
TEST(ProcessMemory, TheLargePageSpanLiesInsideTheBlock)
{
    constexpr std::uintptr_t kPage = TLargePageSpan::kPageBytes;
    constexpr std::uintptr_t kBase = 64 * kPage;
    struct TCase
    {
        std::uintptr_t nBlock;
        std::size_t nBytes;
        std::uintptr_t nStart;
        std::size_t nSpan;
    };
    const TCase aCases[] = {
        {kBase, 4 * kPage, kBase, 4 * kPage},                    // aligned both ends
        {kBase + 64, 4 * kPage, kBase + kPage, 3 * kPage},       // starts past a boundary
        {kBase + 64, 4 * kPage - 128, kBase + kPage, 2 * kPage}, // ends before one too
        {kBase + 1, 2 * kPage - 2, 0, 0},                        // no whole page inside
        {kBase, kPage - 1, 0, 0},                                // smaller than a page
        {kBase, 0, 0, 0},                                        // empty
        {UINTPTR_MAX - kPage, 2 * kPage, 0, 0},                  // wraps the address space
    };
    for (const TCase& c : aCases)
    {
        const TLargePageSpan span = LargePageSpanOf(c.nBlock, c.nBytes);
        EXPECT_EQ(c.nSpan, span.nBytes) << c.nBlock << " + " << c.nBytes;
        if (c.nSpan == 0)
            continue;
        EXPECT_EQ(c.nStart, span.nStart) << c.nBlock << " + " << c.nBytes;
        EXPECT_GE(span.nStart, c.nBlock);
        EXPECT_LE(span.nStart + span.nBytes, c.nBlock + c.nBytes);
    }
}

// The advice is a hint: what the block held before it is still there, and the block stays usable.
TEST(ProcessMemory, AdvisingLargePagesKeepsTheContents)
{
    constexpr std::size_t kBlock = 6 * TLargePageSpan::kPageBytes;
    const auto pBlock = std::make_unique<unsigned char[]>(kBlock);
    for (std::size_t i = 0; i < kBlock; i += 4096)
        pBlock[i] = static_cast<unsigned char>(i / 4096);
    const std::size_t nAdvised = AdviseLargePages(pBlock.get(), kBlock);
    EXPECT_LE(nAdvised, kBlock);
    for (std::size_t i = 0; i < kBlock; i += 4096)
        ASSERT_EQ(static_cast<unsigned char>(i / 4096), pBlock[i]) << i;
    EXPECT_EQ(0u, AdviseLargePages(pBlock.get(), 4096));
}
} // namespace
