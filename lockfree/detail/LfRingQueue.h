#pragma once

// The queue's storage: a list of rings. Adds go to the tail ring and takes come from the head
// ring; a full tail ring is closed and a new ring linked after it, and a closed ring that has been
// drained is unlinked and kept on a free list for reuse. In the common case an add or a take is one
// compare-exchange on the ring's position and one store to the slot.
//
// A bounded queue whose limit fits one block is one ring that is never closed; larger bounded
// queues count their room instead.
//
// Head and tail are tagged {ring index, incarnation} words, so an exchange made with a stale view
// of a reused ring fails. The head never passes the tail: a drained ring is only unlinked once the
// tail has moved past it.

#include "lockfree/LfTypes.h"
#include "lockfree/detail/LfIndexFreeList.h"
#include "lockfree/detail/LfMemory.h"
#include "lockfree/detail/LfRing.h"
#include "lockfree/detail/LfSegmentedArray.h"

#include <atomic>
#include <cstdint>

namespace lockfree
{

class LfRingQueue
{
public:
    // `ringCapacity` slots per ring; with `singleRing` the first ring is the only one.
    bool Init(const LF_ALLOCATOR* allocator, LfByteCounter* counter, std::uint32_t ringCapacity,
              bool singleRing);
    void FreeAll();

    // 0 placed; 258 when there is no room and none can be made.
    LfResult TryPlace(LfValue value);
    // With giveWay, a take that loses the claim of an entry to another taker returns this instead of
    // claiming the next one (its caller tries elsewhere first).
    static constexpr LfResult kGaveWay = 259;
    // 0 taken; 258 when empty; kGaveWay (only with giveWay).
    LfResult TryTake(LfValue* value, bool giveWay = false);
    bool IsEmpty();
    // Walks the entries oldest first without synchronisation.
    LfResult Enumerate(void* context, LfEnumCallback callback);

    std::int64_t TotalSlots() const { return m_totalSlots.load(std::memory_order_relaxed); }
    std::uint32_t RingCount() const { return m_ringCount.load(std::memory_order_relaxed); }

private:
    LfRing* RingAt(std::uint32_t index) const { return m_rings.Find(index)->load(std::memory_order_acquire); }
    LfRing* RingOf(std::uint64_t tag) const { return RingAt(static_cast<std::uint32_t>(tag)); }

    bool IsBusy(LfRing& ring, std::uint64_t position) const;
    // Links or follows the successor of a closed tail ring; false when no ring can be had.
    bool AdvanceFromClosedTail(std::uint64_t tailTag, LfRing& ring);
    // Moves past a drained, closed head ring; false when its successor is not linked yet.
    bool AdvanceFromDrainedHead(std::uint64_t headTag, LfRing& ring);
    LfRing* ObtainRing();
    LfRing* MakeRing();
    void ReleaseRing(LfRing& ring);

    alignas(64) std::atomic<std::uint64_t> m_head{0};
    alignas(64) std::atomic<std::uint64_t> m_tail{0};
    alignas(64) LfIndexFreeList m_freeRings;
    std::atomic<std::uint32_t> m_ringCount{0};
    std::atomic<bool> m_mayGrow{true};
    std::atomic<std::int64_t> m_totalSlots{0};
    std::uint32_t m_ringCapacity = 0;
    bool m_singleRing = false;
    const LF_ALLOCATOR* m_allocator = nullptr;
    LfByteCounter* m_bytes = nullptr;
    LfSegmentedArray<std::atomic<LfRing*>> m_rings;
};

} // namespace lockfree
