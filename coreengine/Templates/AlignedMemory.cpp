#include "coreengine/Templates/AlignedMemory.h"

#include <cstdlib>

// The C library's heap already aligns every block to 16 bytes on the targets we build for, and its
// realloc keeps that alignment, so the engine allocator is a thin wrapper that only pins the
// guarantee down at compile time.
static_assert(alignof(std::max_align_t) >= kEngineAlignment, "the heap must align blocks to 16 bytes");

void* AlignedAlloc(std::size_t n)
{
    return std::malloc(n != 0 ? n : 1);
}

void* AlignedRealloc(void* block, std::size_t n)
{
    return std::realloc(block, n != 0 ? n : 1);
}

void AlignedFree(void* block)
{
    std::free(block);
}
