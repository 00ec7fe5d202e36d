#pragma once

// One block of the queue: a ring of slots with per-slot sequence numbers.
//
// Positions are 64-bit: the low 16 bits hold the slot index, the rest count laps, so a ring of any
// capacity up to 256 advances without a division. A slot whose sequence equals a position is free
// for an add at that position; position + 1 means it holds the entry of that position; a take
// adds one lap minus one, freeing it for the same index one lap later. Positions only grow, also
// when a drained ring is reused, so a thread that stalled on an old position can never succeed
// with it.

#include "lockfree/LfTypes.h"

#include <atomic>
#include <cstdint>

namespace lockfree
{

inline constexpr std::uint64_t kRingLap = std::uint64_t{1} << 16;
inline constexpr std::uint64_t kRingIndexMask = kRingLap - 1;
// Set in the add position once no add may use the ring again.
inline constexpr std::uint64_t kRingClosed = std::uint64_t{1} << 63;
inline constexpr std::uint32_t kRingMaxCapacity = 256;

// Slots are packed four to a cache line: padding each to a line of its own costs a producer and a
// consumer that follow each other closely more in extra lines than the sharing of a line costs them.
struct LfRingSlot
{
    std::atomic<std::uint64_t> sequence;
    std::atomic<LfValue> value;
};

struct LfRing
{
    alignas(64) std::atomic<std::uint64_t> addPosition;
    alignas(64) std::atomic<std::uint64_t> takePosition;
    // Tagged {successor ring index, this ring's incarnation}: index 0 while there is none. The
    // incarnation makes a link attempt on an earlier use of the ring fail.
    alignas(64) std::atomic<std::uint64_t> next;
    std::atomic<std::uint32_t> incarnation;
    std::atomic<std::uint32_t> nextFree;
    std::uint32_t capacity;
    std::uint32_t index;
    void* raw;

    LfRingSlot* Slots() { return reinterpret_cast<LfRingSlot*>(this + 1); }
    LfRingSlot& SlotAt(std::uint64_t position) { return Slots()[position & kRingIndexMask]; }

    std::uint64_t After(std::uint64_t position) const
    {
        const std::uint64_t slot = position & kRingIndexMask;
        return slot + 1 == capacity ? position - slot + kRingLap : position + 1;
    }

    static std::size_t BytesFor(std::uint32_t capacity)
    {
        return sizeof(LfRing) + capacity * sizeof(LfRingSlot);
    }

    // A new ring: incarnation 1, positions from 0.
    void InitFresh(std::uint32_t ringCapacity, std::uint32_t ringIndex, void* rawAddress);
    // Reuses a drained, closed ring: a new incarnation, positions one lap on. Slots are advanced
    // with an atomic add because a slow take of the last incarnation may still free its slot.
    void Reincarnate();
    std::uint64_t Tag() const
    {
        return (std::uint64_t{incarnation.load(std::memory_order_relaxed)} << 32) | index;
    }
};

static_assert(sizeof(LfRing) % alignof(LfRingSlot) == 0);

} // namespace lockfree
