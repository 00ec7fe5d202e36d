#pragma once

// The audio engine's one allocator: every record, buffer and copy of sound the engine makes is
// allocated and freed through the table in use, so a program (or a test) can replace it. Allocation
// failures are reported to the caller as a null record, never thrown.

#include <cstddef>
#include <new>
#include <utility>

struct AudAllocTable
{
    void* (*allocate)(std::size_t size);
    void* (*reallocate)(void* pointer, std::size_t size);
    void (*free)(void* pointer);
};

// Fills the built-in table with the runtime's malloc, realloc and free and makes `table` current (the
// built-in one when null). Returns 1.
int AudInitialize(const AudAllocTable* table);
// Clears the current table; no engine call may follow except AudInitialize.
int AudShutdown();

// Through the current table (the built-in one before AudInitialize). Null on failure or for size 0.
void* AudAlloc(std::size_t size);
void* AudRealloc(void* pointer, std::size_t size);
void AudFree(void* pointer);
// count x size bytes, or null when the product overflows or the allocation fails.
void* AudAllocArray(std::size_t count, std::size_t size);

// Builds a T in engine memory; null when the allocation fails.
template <typename T, typename... Args> T* AudNew(Args&&... args)
{
    void* memory = AudAlloc(sizeof(T));
    return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

template <typename T> void AudDelete(T* object)
{
    if (object)
    {
        object->~T();
        AudFree(object);
    }
}
