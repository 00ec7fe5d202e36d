#include "coreengine/ProcessMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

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
} // namespace
