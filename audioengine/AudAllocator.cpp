/*
 * Routes the engine's memory requests through a table of function pointers looked up on each call.
 * Current gives the table AudInitialize stored, or the malloc-backed one while none is stored. A
 * block must be freed under the table that made it, so swap tables only when no block is
 * outstanding.
 */
#include "audioengine/AudAllocator.h"

#include <atomic>
#include <cstdlib>
#include <limits>

namespace
{

void* RuntimeAllocate(std::size_t size)
{
    return std::malloc(size);
}
void* RuntimeReallocate(void* pointer, std::size_t size)
{
    return std::realloc(pointer, size);
}
void RuntimeFree(void* pointer)
{
    std::free(pointer);
}

AudAllocTable gDefaultTable{RuntimeAllocate, RuntimeReallocate, RuntimeFree};
std::atomic<const AudAllocTable*> gCurrentTable{nullptr};

const AudAllocTable& Current()
{
    const AudAllocTable* table = gCurrentTable.load(std::memory_order_acquire);
    return table ? *table : gDefaultTable;
}

} // namespace

int AudInitialize(const AudAllocTable* table)
{
    gDefaultTable = AudAllocTable{RuntimeAllocate, RuntimeReallocate, RuntimeFree};
    // The pointer is kept, not a copy, so a caller's table must stay alive while it is current.
    gCurrentTable.store(table ? table : &gDefaultTable, std::memory_order_release);
    return 1;
}

int AudShutdown()
{
    gCurrentTable.store(nullptr, std::memory_order_release);
    return 1;
}

void* AudAlloc(std::size_t size)
{
    return size == 0 ? nullptr : Current().allocate(size);
}

void* AudRealloc(void* pointer, std::size_t size)
{
    if (size == 0)
        return nullptr;
    // A null pointer goes to allocate, so a replacement reallocate is never handed one.
    return pointer ? Current().reallocate(pointer, size) : Current().allocate(size);
}

void AudFree(void* pointer)
{
    if (pointer)
        Current().free(pointer);
}

void* AudAllocArray(std::size_t count, std::size_t size)
{
    // Dividing tests the product without overflowing: with a 64-bit size_t and size 8, counts up
    // to 2^61 - 1 pass.
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size)
        return nullptr;
    return AudAlloc(count * size);
}
