#pragma once

// Allocation of container headers through the container's own allocator. A header type has the
// members `allocator`, `rawHeader` and `cbMemory`.

#include "lockfree/detail/LfMemory.h"

#include <new>

namespace lockfree
{

template <class Header> Header* LfNewHeader(const LF_ALLOCATOR& allocator)
{
    LfByteCounter bytes{0};
    void* raw = nullptr;
    void* memory = LfAllocAligned(&allocator, sizeof(Header), bytes, &raw);
    if (memory == nullptr)
    {
        return nullptr;
    }
    auto* header = new (memory) Header();
    header->allocator = allocator;
    header->rawHeader = raw;
    header->cbMemory.store(bytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return header;
}

template <class Header> void LfDeleteHeader(Header* header)
{
    const LF_ALLOCATOR allocator = header->allocator;
    void* raw = header->rawHeader;
    header->~Header();
    LfFreeBytes(&allocator, raw);
}

} // namespace lockfree
