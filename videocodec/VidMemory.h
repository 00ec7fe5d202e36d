#pragma once

// Every allocation of the codec goes through here: zero-filled blocks at a power-of-two alignment,
// each with the full heap pointer stored just before it, and an optional record of the live blocks
// that answers how much memory the codec holds now and at most. The game never turns tracking on;
// tests and tools do.

#include <cstddef>
#include <cstdint>

// A zero-filled block of `length` bytes whose address is a multiple of `alignment`; null when the
// alignment is 0 or not a power of two, or when the heap is exhausted.
void* VidAlignedAlloc(std::size_t length, std::uint32_t alignment);
// Frees a block of VidAlignedAlloc; null is ignored.
void VidAlignedFree(void* block);

// Tracking of live blocks. Switching it on starts an empty record; blocks allocated while it was off
// are unknown to it and are freed without a trace.
void VidSetMemoryTracking(int on);
// The summed lengths of the live tracked blocks, and the highest that sum has reached; 0 with
// tracking off.
std::size_t VidGetMemoryInUse();
std::size_t VidGetPeakMemory();
// The number of live tracked blocks (the record stays dense: a freed entry takes the last one).
std::uint32_t VidGetTrackedBlockCount();
// Forgets the record (only with tracking on): count and peak return to 0.
void VidEndMemoryTracking();

// 1 when the value is a non-zero power of two, else 0.
int VidIsPowerOfTwo(std::uint32_t value);
// 1 when divisor is non-zero and divides value evenly, else 0.
int VidDividesEvenly(std::uint32_t value, std::uint32_t divisor);
