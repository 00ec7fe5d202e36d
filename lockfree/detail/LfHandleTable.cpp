/*
 * Turns container headers into handles and back, using one process-wide table. Registering takes a
 * slot from the free list, or a fresh one, and stores the tag beside the slot's generation in a
 * single word. Lookup compares that whole word with the handle's, so one load checks both tag and
 * generation. Retiring replaces the word by compare-exchange and then gives the slot back.
 */
#include "lockfree/detail/LfHandleTable.h"

#include "lockfree/detail/LfIndexFreeList.h"
#include "lockfree/detail/LfSegmentedArray.h"
#include "lockfree/detail/LfTagged.h"

#include <atomic>

namespace lockfree
{

namespace
{

struct HandleSlot
{
    std::atomic<std::uint64_t> state{0}; // generation (high) and tag (low); tag 0 while free
    std::atomic<void*> header{nullptr};
    std::atomic<std::uint32_t> nextFree{0};
};

struct HandleTable
{
    LfSegmentedArray<HandleSlot> slots;
    LfIndexFreeList freeSlots;
    std::atomic<std::uint32_t> nextFresh{1}; // slot 0 is never used, so no handle is null
    LfByteCounter bytes{0};
};

// Initialised at compile time, so containers can be created from other files' static constructors.
constinit HandleTable gHandles;

LF_HANDLE MakeHandle(std::uint32_t index, std::uint32_t generation)
{
    return reinterpret_cast<LF_HANDLE>(static_cast<std::uintptr_t>(LfPack(index, generation)));
}

HandleSlot* SlotOf(LF_HANDLE handle)
{
    const auto word = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
    if (LfIndexOf(word) == 0)
    {
        return nullptr;
    }
    return gHandles.slots.Find(LfIndexOf(word));
}

std::uint32_t GenerationOf(LF_HANDLE handle)
{
    return LfCountOf(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle)));
}

auto FreeLinkOf()
{
    return [](std::uint32_t index) -> std::atomic<std::uint32_t>&
    { return gHandles.slots.Find(index)->nextFree; };
}

} // namespace

LF_HANDLE LfRegisterHandle(void* header, std::uint32_t tag)
{
    std::uint32_t index = gHandles.freeSlots.Pop(FreeLinkOf());
    HandleSlot* slot = nullptr;
    if (index != 0)
    {
        slot = gHandles.slots.Find(index);
    }
    else
    {
        index = gHandles.nextFresh.fetch_add(1, std::memory_order_relaxed);
        slot = gHandles.slots.Ensure(index, nullptr, gHandles.bytes);
        if (slot == nullptr)
        {
            return nullptr;
        }
    }
    // The generation survives in a free slot: a handle retired at 3 leaves 4 behind, which the
    // slot's next handle carries.
    const std::uint32_t generation = LfCountOf(slot->state.load(std::memory_order_relaxed));
    slot->header.store(header, std::memory_order_relaxed);
    // The release publishes the header pointer stored just before; LfFindHandle loads the state
    // with acquire.
    slot->state.store(LfPack(tag, generation), std::memory_order_release);
    return MakeHandle(index, generation);
}

void* LfFindHandle(LF_HANDLE handle, std::uint32_t tag)
{
    HandleSlot* slot = SlotOf(handle);
    if (slot == nullptr || slot->state.load(std::memory_order_acquire) != LfPack(tag, GenerationOf(handle)))
    {
        return nullptr;
    }
    return slot->header.load(std::memory_order_relaxed);
}

void* LfRetireHandle(LF_HANDLE handle, std::uint32_t tag)
{
    HandleSlot* slot = SlotOf(handle);
    if (slot == nullptr)
    {
        return nullptr;
    }
    const std::uint32_t generation = GenerationOf(handle);
    std::uint64_t expected = LfPack(tag, generation);
    // Of two threads retiring the same handle, one succeeds and the other gets null, so the header
    // is handed out for destruction once.
    if (!slot->state.compare_exchange_strong(expected, LfPack(0, generation + 1), std::memory_order_acq_rel))
    {
        return nullptr;
    }
    // Must come before the push: afterwards another thread may take the slot and store its own
    // header.
    void* header = slot->header.exchange(nullptr, std::memory_order_relaxed);
    const auto word = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
    gHandles.freeSlots.Push(LfIndexOf(word), FreeLinkOf());
    return header;
}

} // namespace lockfree
