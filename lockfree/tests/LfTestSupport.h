#pragma once

// Helpers for the lock-free library's tests: attribute blocks and an allocator that counts.

#include "lockfree/LfTypes.h"

#include <atomic>
#include <cstdlib>

namespace lockfree::testing
{

inline LF_ATTRIBUTES MakeAttributes(std::int32_t blockSize, std::int32_t maxCount, std::uint32_t flags = 0)
{
    LF_ATTRIBUTES attributes{};
    attributes.cbSize = sizeof(LF_ATTRIBUTES);
    attributes.nBlockSize = blockSize;
    attributes.nMaxCount = maxCount;
    attributes.dwFlags = flags;
    return attributes;
}

// Counts the allocations and frees made through it; the last request size is kept.
struct CountingAllocator
{
    std::atomic<int> allocations{0};
    std::atomic<int> frees{0};
    std::atomic<std::size_t> lastRequest{0};

    static void* Alloc(void* context, std::size_t bytes)
    {
        auto* self = static_cast<CountingAllocator*>(context);
        self->allocations.fetch_add(1);
        self->lastRequest.store(bytes);
        return std::calloc(1, bytes);
    }
    static void Free(void* context, void* memory)
    {
        static_cast<CountingAllocator*>(context)->frees.fetch_add(1);
        std::free(memory);
    }
    void Install(LF_ATTRIBUTES& attributes)
    {
        attributes.pfnAlloc = &Alloc;
        attributes.pfnFree = &Free;
        attributes.pAllocContext = this;
    }
};

} // namespace lockfree::testing
