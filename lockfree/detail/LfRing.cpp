/*
 * Prepares a ring's slots and positions, for fresh memory and for each reuse after draining. The
 * relaxed stores rely on the caller publishing the ring afterwards with a release operation.
 */
#include "lockfree/detail/LfRing.h"

#include "lockfree/detail/LfTagged.h"

namespace lockfree
{

void LfRing::InitFresh(std::uint32_t ringCapacity, std::uint32_t ringIndex, void* rawAddress)
{
    capacity = ringCapacity;
    index = ringIndex;
    raw = rawAddress;
    incarnation.store(1, std::memory_order_relaxed);
    nextFree.store(0, std::memory_order_relaxed);
    next.store(LfPack(0, 1), std::memory_order_relaxed);
    LfRingSlot* slots = Slots();
    for (std::uint32_t i = 0; i < capacity; ++i)
    {
        slots[i].sequence.store(i, std::memory_order_relaxed);
        slots[i].value.store(0, std::memory_order_relaxed);
    }
    takePosition.store(0, std::memory_order_relaxed);
    addPosition.store(0, std::memory_order_relaxed);
}

void LfRing::Reincarnate()
{
    // With 4 slots and a ring drained at 0x10002, the restart is at 0x20002. Slot 2 goes from
    // 0x10002 to 0x20002, free for the first add; slot 0 goes from 0x20000 to 0x30000, free one
    // lap later.
    const std::uint64_t drainedAt = takePosition.load(std::memory_order_relaxed);
    const std::uint64_t start = drainedAt + kRingLap;
    const std::uint32_t newIncarnation = incarnation.load(std::memory_order_relaxed) + 1;
    incarnation.store(newIncarnation, std::memory_order_relaxed);
    next.store(LfPack(0, newIncarnation), std::memory_order_relaxed);
    LfRingSlot* slots = Slots();
    for (std::uint32_t i = 0; i < capacity; ++i)
    {
        slots[i].sequence.fetch_add(kRingLap, std::memory_order_relaxed);
    }
    takePosition.store(start, std::memory_order_relaxed);
    // The start comes from the take position, which carries no closed bit, so this store also
    // reopens the ring.
    addPosition.store(start, std::memory_order_relaxed);
}

} // namespace lockfree
