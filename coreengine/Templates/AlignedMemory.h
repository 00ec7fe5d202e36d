#pragma once

#include <cstddef>

// Every buffer of the containers, strings and streams comes from here, so that all of them share one
// alignment guarantee (16 bytes, enough for SSE loads of vectors and matrices).
constexpr std::size_t kEngineAlignment = 16;

// Returns a block of at least n bytes aligned to kEngineAlignment, or null when memory runs out.
// A request for 0 bytes still returns a distinct block, so null always means failure.
void* AlignedAlloc(std::size_t n);

// Resizes a block from AlignedAlloc (null behaves as AlignedAlloc), keeping the leading bytes.
// Returns null and leaves the old block untouched when memory runs out.
void* AlignedRealloc(void* block, std::size_t n);

// Frees a block from AlignedAlloc or AlignedRealloc; null is ignored.
void AlignedFree(void* block);
