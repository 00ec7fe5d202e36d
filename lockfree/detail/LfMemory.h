#pragma once

// The library's memory layer: allocator descriptors, the default callbacks and aligned allocation.
// Every container counts the bytes it owns so its get-memory-size function can report them.

#include "lockfree/LfTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace lockfree
{

using LfByteCounter = std::atomic<std::int64_t>;

// Zero-filled memory aligned to at least 16 bytes; the context is ignored.
void* LfDefaultAlloc(void* context, std::size_t bytes);
void LfDefaultFree(void* context, void* memory);

// Fills a descriptor; 0 when a callback is missing or the alignment is not a power of two
// (an alignment of 0 is taken as 1).
int LfInitAllocator(LF_ALLOCATOR* allocator, std::uint32_t alignment, void* context, LfAllocCallback alloc,
                    LfFreeCallback free);

// One allocation through the descriptor, or from the process heap when it is null.
void* LfAllocBytes(const LF_ALLOCATOR* allocator, std::size_t bytes, LfByteCounter& counter);
void LfFreeBytes(const LF_ALLOCATOR* allocator, void* memory);

// Aligned to the smallest power of two not below `bytes`, at most 128; the address to free is
// stored in *raw. The memory is zeroed.
void* LfAllocAligned(const LF_ALLOCATOR* allocator, std::size_t bytes, LfByteCounter& counter, void** raw);

// Chooses a container's allocator from its attribute block (or the defaults).
void LfChooseAllocator(LF_ALLOCATOR* allocator, const LF_ATTRIBUTES* attributes);

} // namespace lockfree
