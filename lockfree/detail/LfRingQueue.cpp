/*
 * Moves values through a linked list of rings without locks. An add or a take reads the tail or
 * head tag, then the ring's position, then the slot's sequence, and claims the position with a
 * compare-exchange; a stale view at any step leads to a retry. Full rings are closed and followed
 * by another, drained ones are recycled through the free list. Ring memory is released only in
 * FreeAll, so a stalled thread can still read a ring that has since been retired.
 */
#include "lockfree/detail/LfRingQueue.h"

#include "lockfree/detail/LfProcessor.h"
#include "lockfree/detail/LfTagged.h"

#include <algorithm>
#include <new>
#include <thread>

namespace lockfree
{

namespace
{

// The unsigned subtraction may wrap; read as signed it still gives the order of two nearby
// positions, so from 5 to 3 is -2.
std::int64_t Distance(std::uint64_t from, std::uint64_t to)
{
    return static_cast<std::int64_t>(to - from);
}

std::uint64_t WithoutFlags(std::uint64_t position)
{
    return position & ~kRingClosed;
}

// After a lost compare-exchange on a ring position: a short pause that doubles with each loss in a row,
// up to 64 pauses, so that threads that collided do not collide again at once; longer pauses would
// leave the ring idle while entries wait.
constexpr std::uint32_t kPositionBackoffCap = 63;

// Starting from 0 the mask runs 1, 3, 7 and so on to 63; the next step would be 127 and is cut
// back to 63. Callers pass the result in again after the next loss.
std::uint32_t BackOffAfterLostClaim(std::uint32_t mask)
{
    return std::min(LfBackoff(mask), kPositionBackoffCap);
}

// A take that claimed the slot frees it within a few instructions unless its thread was preempted
// there; after a while give the processor away so that it can finish.
void WaitForBusySlot(std::uint32_t passes)
{
    // Passes 0 to 62 pause and pass 63 yields, then the cycle repeats.
    if (passes % 64 == 63)
    {
        std::this_thread::yield();
    }
    else
    {
        LfPause();
    }
}

} // namespace

// Must finish before any other call: head and tail hold index 0 until then, which stands for no
// ring.
bool LfRingQueue::Init(const LF_ALLOCATOR* allocator, LfByteCounter* counter, std::uint32_t ringCapacity,
                       bool singleRing)
{
    m_allocator = allocator;
    m_bytes = counter;
    m_ringCapacity = ringCapacity;
    m_singleRing = singleRing;
    LfRing* first = MakeRing();
    if (first == nullptr)
    {
        return false;
    }
    m_head.store(first->Tag(), std::memory_order_relaxed);
    m_tail.store(first->Tag(), std::memory_order_release);
    return true;
}

// Goes by ring index rather than by links, so listed and recycled rings are both reached. No other
// thread may still be using the queue.
void LfRingQueue::FreeAll()
{
    const std::uint32_t count = m_ringCount.load(std::memory_order_acquire);
    for (std::uint32_t index = 1; index <= count; ++index)
    {
        std::atomic<LfRing*>* entry = m_rings.Find(index);
        // An index can lack a ring when MakeRing counted it and then could not get an array entry.
        LfRing* ring = entry != nullptr ? entry->load(std::memory_order_acquire) : nullptr;
        if (ring != nullptr)
        {
            LfFreeBytes(m_allocator, ring->raw);
        }
    }
    m_rings.FreeAll(m_allocator);
}

LfRing* LfRingQueue::MakeRing()
{
    // The count is still 0 for the first ring, so a single-ring queue gets exactly one.
    if (!m_mayGrow.load(std::memory_order_relaxed) || (m_singleRing && m_ringCount.load() != 0))
    {
        return nullptr;
    }
    void* raw = nullptr;
    void* memory = LfAllocAligned(m_allocator, LfRing::BytesFor(m_ringCapacity), *m_bytes, &raw);
    if (memory == nullptr)
    {
        // A failed allocation ends growth for good; later adds can still get recycled rings.
        m_mayGrow.store(false, std::memory_order_relaxed);
        return nullptr;
    }
    // Indexes start at 1 because 0 means "no ring" in tags and on the free list.
    const std::uint32_t index = m_ringCount.fetch_add(1, std::memory_order_acq_rel) + 1;
    std::atomic<LfRing*>* entry = m_rings.Ensure(index, m_allocator, *m_bytes);
    if (entry == nullptr)
    {
        LfFreeBytes(m_allocator, raw);
        m_mayGrow.store(false, std::memory_order_relaxed);
        return nullptr;
    }
    auto* ring = new (memory) LfRing();
    ring->InitFresh(m_ringCapacity, index, raw);
    // The release store makes the initialised ring visible to threads that look it up by index.
    entry->store(ring, std::memory_order_release);
    m_totalSlots.fetch_add(m_ringCapacity, std::memory_order_relaxed);
    return ring;
}

LfRing* LfRingQueue::ObtainRing()
{
    const std::uint32_t index = m_freeRings.Pop([this](std::uint32_t i) -> std::atomic<std::uint32_t>&
                                                { return RingAt(i)->nextFree; });
    if (index == 0)
    {
        return MakeRing();
    }
    LfRing* ring = RingAt(index);
    // Reset only after the pop, when this thread alone can hand the ring out again. Its new
    // incarnation makes exchanges with older tags fail.
    ring->Reincarnate();
    return ring;
}

void LfRingQueue::ReleaseRing(LfRing& ring)
{
    m_freeRings.Push(ring.index,
                     [this](std::uint32_t i) -> std::atomic<std::uint32_t>& { return RingAt(i)->nextFree; });
}

// The slot at `position` still holds the entry of one lap before. When a take has already claimed
// that entry, the slot frees in a moment: the ring is busy, not full.
bool LfRingQueue::IsBusy(LfRing& ring, std::uint64_t position) const
{
    // With 4 slots and an add at 0x10000, the previous lap is position 0. A take position of 0
    // means that entry is unclaimed and the ring is full; 1 means it is claimed and about to be
    // freed.
    const std::uint64_t previousLap = position - kRingLap;
    return Distance(previousLap, ring.takePosition.load(std::memory_order_acquire)) > 0;
}

LfResult LfRingQueue::TryPlace(LfValue value)
{
    std::uint32_t busyPasses = 0;
    std::uint32_t contention = 0;
    for (;;)
    {
        const std::uint64_t tailTag = m_tail.load(std::memory_order_acquire);
        LfRing& ring = *RingOf(tailTag);
        std::uint64_t position = ring.addPosition.load(std::memory_order_acquire);
        // An unchanged tail tag proves the position was read from this incarnation of the ring and
        // not from a later use of it.
        if (m_tail.load(std::memory_order_acquire) != tailTag)
        {
            continue;
        }
        if ((position & kRingClosed) != 0)
        {
            if (!AdvanceFromClosedTail(tailTag, ring))
            {
                return LF_WAIT_TIMEOUT;
            }
            continue;
        }
        LfRingSlot& slot = ring.SlotAt(position);
        // Zero means the slot is free for this position, a positive lead that another add has
        // already used the position, a negative one that the slot has not been freed since the lap
        // before.
        const std::int64_t lead = Distance(position, slot.sequence.load(std::memory_order_acquire));
        if (lead == 0)
        {
            // The expected position has no closed bit, so the claim also fails if the ring was
            // closed in the meantime.
            if (ring.addPosition.compare_exchange_weak(position, ring.After(position),
                                                       std::memory_order_relaxed))
            {
                slot.value.store(value, std::memory_order_relaxed);
                // Stored after the value and with release, so a take that sees position + 1 also
                // sees the value. Until then a take finds the slot unfilled.
                slot.sequence.store(position + 1, std::memory_order_release);
                return 0;
            }
            contention = BackOffAfterLostClaim(contention);
            continue;
        }
        if (lead > 0)
        {
            continue;
        }
        if (IsBusy(ring, position))
        {
            WaitForBusySlot(busyPasses++);
            continue;
        }
        if (m_singleRing)
        {
            return LF_WAIT_TIMEOUT;
        }
        // Closes the ring at exactly this position. If another add moved or closed it first the
        // exchange fails, and either way the next pass reads the position again.
        ring.addPosition.compare_exchange_strong(position, position | kRingClosed, std::memory_order_acq_rel);
    }
}

// True means the caller should look at the tail again, even if another thread did the work.
bool LfRingQueue::AdvanceFromClosedTail(std::uint64_t tailTag, LfRing& ring)
{
    std::uint64_t next = ring.next.load(std::memory_order_acquire);
    if (LfIndexOf(next) != 0)
    {
        // Helps an add that linked its ring but has not moved the tail yet; failure means the tail
        // has already moved.
        m_tail.compare_exchange_strong(tailTag, next, std::memory_order_acq_rel);
        return true;
    }
    LfRing* fresh = ObtainRing();
    if (fresh == nullptr)
    {
        return false;
    }
    // Read before linking, since a linked ring can be filled, drained and reused by others, which
    // changes its tag.
    const std::uint64_t freshTag = fresh->Tag();
    // The expected word carries the incarnation from the tail tag, so a ring reused since then
    // cannot be linked to by mistake.
    std::uint64_t unlinked = LfPack(0, LfCountOf(tailTag));
    if (ring.next.compare_exchange_strong(unlinked, freshTag, std::memory_order_acq_rel))
    {
        m_tail.compare_exchange_strong(tailTag, freshTag, std::memory_order_acq_rel);
        return true;
    }
    // Another add linked a ring first; this one was never visible.
    ReleaseRing(*fresh);
    return true;
}

LfResult LfRingQueue::TryTake(LfValue* value, bool giveWay)
{
    std::uint32_t contention = 0;
    for (;;)
    {
        const std::uint64_t headTag = m_head.load(std::memory_order_acquire);
        LfRing& ring = *RingOf(headTag);
        std::uint64_t position = ring.takePosition.load(std::memory_order_acquire);
        if (m_head.load(std::memory_order_acquire) != headTag)
        {
            continue;
        }
        LfRingSlot& slot = ring.SlotAt(position);
        // For position 5 the slot reads 6 when filled, 5 when no add has finished, and 0x10005
        // once taken and freed, giving leads of 0, -1 and 0xFFFF.
        const std::int64_t lead = Distance(position + 1, slot.sequence.load(std::memory_order_acquire));
        if (lead == 0)
        {
            // Read before the exchange: once the exchange succeeds the ring may be reused at any time.
            const LfValue taken = slot.value.load(std::memory_order_relaxed);
            if (ring.takePosition.compare_exchange_weak(position, ring.After(position),
                                                        std::memory_order_relaxed))
            {
                // An add rather than a store, because Reincarnate may advance the same slot at the
                // same time; the two sums give the same result in either order.
                slot.sequence.fetch_add(kRingLap - 1, std::memory_order_release);
                *value = taken;
                return 0;
            }
            if (giveWay)
            {
                // Leaves *value unwritten; the sharded queue then tries its other ring lists
                // before it comes back without giveWay.
                return kGaveWay;
            }
            contention = BackOffAfterLostClaim(contention);
            continue;
        }
        if (lead > 0)
        {
            continue;
        }
        // Nothing at the head. Only a ring with a successor can be drained and closed for good; the
        // add position, which every adder is writing, is read only then, so takers that find the
        // queue empty stay off the adders' cache line.
        if (LfIndexOf(ring.next.load(std::memory_order_acquire)) != 0)
        {
            // A closed ring's add position no longer moves, so once it equals the take position
            // every entry has been claimed.
            const std::uint64_t added = ring.addPosition.load(std::memory_order_acquire);
            if ((added & kRingClosed) != 0 && WithoutFlags(added) == position &&
                AdvanceFromDrainedHead(headTag, ring))
            {
                continue;
            }
        }
        // Empty is reported only if this ring is still the head; otherwise the finding concerns a
        // retired ring and the loop starts over.
        if (m_head.load(std::memory_order_acquire) == headTag)
        {
            return LF_WAIT_TIMEOUT;
        }
    }
}

bool LfRingQueue::AdvanceFromDrainedHead(std::uint64_t headTag, LfRing& ring)
{
    const std::uint64_t next = ring.next.load(std::memory_order_acquire);
    if (LfIndexOf(next) == 0)
    {
        return false;
    }
    std::uint64_t tailTag = m_tail.load(std::memory_order_acquire);
    // The tail still points at the drained ring, so it is moved first and the caller retries.
    // Recycling the ring now would leave the tail on a ring that is on the free list.
    if (tailTag == headTag)
    {
        m_tail.compare_exchange_strong(tailTag, next, std::memory_order_acq_rel);
        return true;
    }
    std::uint64_t expected = headTag;
    // Only the thread that moves the head releases the ring, so it goes on the free list once.
    if (m_head.compare_exchange_strong(expected, next, std::memory_order_acq_rel))
    {
        ReleaseRing(ring);
    }
    return true;
}

// Checks the head as TryTake does but claims nothing. It may still unlink drained rings on its way
// to the first entry, and an add that has claimed a slot without filling it does not count.
bool LfRingQueue::IsEmpty()
{
    for (;;)
    {
        const std::uint64_t headTag = m_head.load(std::memory_order_acquire);
        LfRing& ring = *RingOf(headTag);
        const std::uint64_t position = ring.takePosition.load(std::memory_order_acquire);
        if (m_head.load(std::memory_order_acquire) != headTag)
        {
            continue;
        }
        const std::int64_t lead =
            Distance(position + 1, ring.SlotAt(position).sequence.load(std::memory_order_acquire));
        if (lead == 0)
        {
            return false;
        }
        if (lead > 0)
        {
            continue;
        }
        const std::uint64_t added = ring.addPosition.load(std::memory_order_acquire);
        if ((added & kRingClosed) != 0 && WithoutFlags(added) == position &&
            AdvanceFromDrainedHead(headTag, ring))
        {
            continue;
        }
        if (m_head.load(std::memory_order_acquire) == headTag)
        {
            return true;
        }
    }
}

LfResult LfRingQueue::Enumerate(void* context, LfEnumCallback callback)
{
    std::uint64_t tag = m_head.load(std::memory_order_acquire);
    // Only the index half is tested: the last ring's next word still holds its incarnation and is
    // not zero as a whole.
    while (LfIndexOf(tag) != 0)
    {
        LfRing& ring = *RingOf(tag);
        // The closed bit has to go, or the walk over a closed ring would never meet its end.
        const std::uint64_t end = WithoutFlags(ring.addPosition.load(std::memory_order_acquire));
        for (std::uint64_t position = ring.takePosition.load(std::memory_order_acquire); position != end;
             position = ring.After(position))
        {
            LfRingSlot& slot = ring.SlotAt(position);
            if (slot.sequence.load(std::memory_order_acquire) != position + 1)
            {
                // An unfilled or already taken slot ends the walk of this ring only; the next ring
                // is still visited.
                break;
            }
            const LfResult result = callback(context, slot.value.load(std::memory_order_relaxed), &slot);
            if (result != 0)
            {
                return result;
            }
        }
        tag = ring.next.load(std::memory_order_acquire);
    }
    return 0;
}

} // namespace lockfree
