/*
 * Hands out and releases raw memory for the containers, through an allocator descriptor or,
 * without one, through malloc and free. LfChooseAllocator fills the descriptor, and the allocation
 * calls then pass its context to its callbacks. A block must be released through the same
 * descriptor that supplied it, since the two sources need not match.
 */
#include "lockfree/detail/LfMemory.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace lockfree
{

namespace
{

// What the process heap guarantees.
constexpr std::size_t kHeapAlignment = 8;
constexpr std::size_t kMaxAlignment = 128;
// What the node-based containers record for their allocator.
constexpr std::uint32_t kContainerAlignment = 16;

} // namespace

void* LfDefaultAlloc(void* /*context*/, std::size_t bytes)
{
    return std::calloc(1, bytes);
}

void LfDefaultFree(void* /*context*/, void* memory)
{
    std::free(memory);
}

int LfInitAllocator(LF_ALLOCATOR* allocator, std::uint32_t alignment, void* context, LfAllocCallback alloc,
                    LfFreeCallback free)
{
    if (alignment == 0)
    {
        alignment = 1;
    }
    // Checked before the first write, so a refused descriptor keeps its old contents.
    if (allocator == nullptr || alloc == nullptr || free == nullptr || !std::has_single_bit(alignment))
    {
        return 0;
    }
    allocator->nAlignment = alignment;
    allocator->pContext = context;
    allocator->pfnAlloc = alloc;
    allocator->pfnFree = free;
    return 1;
}

void* LfAllocBytes(const LF_ALLOCATOR* allocator, std::size_t bytes, LfByteCounter& counter)
{
    void* memory =
        allocator != nullptr ? allocator->pfnAlloc(allocator->pContext, bytes) : std::malloc(bytes);
    // A failed allocation leaves the counter alone; relaxed order is enough because the total
    // guards no other data.
    if (memory != nullptr)
    {
        counter.fetch_add(static_cast<std::int64_t>(bytes), std::memory_order_relaxed);
    }
    return memory;
}

void LfFreeBytes(const LF_ALLOCATOR* allocator, void* memory)
{
    if (memory == nullptr)
    {
        return;
    }
    if (allocator != nullptr)
    {
        allocator->pfnFree(allocator->pContext, memory);
    }
    else
    {
        std::free(memory);
    }
}

void* LfAllocAligned(const LF_ALLOCATOR* allocator, std::size_t bytes, LfByteCounter& counter, void** raw)
{
    *raw = nullptr;
    if (bytes == 0)
    {
        return nullptr;
    }
    std::size_t alignment = std::min(std::bit_ceil(bytes), kMaxAlignment);
    const std::size_t guaranteed = allocator != nullptr ? allocator->nAlignment : kHeapAlignment;
    // Rounding is dropped when the source already aligns well enough: 10 bytes want 16, so a
    // 16-byte descriptor is asked for exactly 10.
    if (guaranteed >= alignment)
    {
        alignment = 1;
    }
    // The spare alignment - 1 bytes leave room to round up: 100 bytes from the process heap want
    // 128, so 227 are requested and counted.
    void* memory = LfAllocBytes(allocator, bytes + alignment - 1, counter);
    if (memory == nullptr)
    {
        return nullptr;
    }
    *raw = memory;
    const auto address = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t aligned = (address + alignment - 1) & ~(static_cast<std::uintptr_t>(alignment) - 1);
    void* result = reinterpret_cast<void*>(aligned);
    // Descriptor callbacks and malloc need not return zeroed memory.
    std::memset(result, 0, bytes);
    return result;
}

void LfChooseAllocator(LF_ALLOCATOR* allocator, const LF_ATTRIBUTES* attributes)
{
    if (attributes != nullptr && attributes->pfnAlloc != nullptr)
    {
        LfInitAllocator(allocator, kContainerAlignment, attributes->pAllocContext, attributes->pfnAlloc,
                        attributes->pfnFree);
        return;
    }
    LfInitAllocator(allocator, kContainerAlignment, nullptr, LfDefaultAlloc, LfDefaultFree);
}

} // namespace lockfree
