/*
 * Implements a work-stealing deque: one owner pushes and pops at the bottom while other threads
 * steal from the top. The live values are those from top up to, but not including, bottom, and a
 * compare-exchange on top settles who gets a contested one. The owner doubles the array when it
 * runs out of room and publishes the new one through the header. Push and pop must not overlap
 * each other, since they update bottom and the event flag without locking. An optional event lets
 * thieves wait for values. Destroy frees the header, so other calls on the deque must have
 * returned first.
 */
#include "lockfree/LfDeque.h"

#include "lockfree/LfWait.h"
#include "lockfree/detail/LfContainer.h"
#include "lockfree/detail/LfHandleTable.h"
#include "lockfree/detail/LfHeader.h"
#include "lockfree/detail/LfLimits.h"
#include "lockfree/detail/LfProcessor.h"
#include "lockfree/detail/LfWaitObject.h"

#include <bit>
#include <chrono>

namespace lockfree
{

namespace
{

// Larger maximums are cut to one below this cap, so rounding up to a power of two gives at most
// 0x20000000.
constexpr std::int32_t kMaxCountCap = 0x1FFFFFFF;
constexpr std::uint64_t kMaxInitialCapacity = std::uint64_t{1} << 28;

// One array of the deque. Value i lives in slot i AND (capacity - 1). A replaced array stays
// allocated until the deque is destroyed: a thief may still read from it.
struct DequeArray
{
    // A power of two, because At masks the index with capacity - 1.
    std::uint64_t capacity = 0;
    // The address to free; the array itself may start later in the block because of its alignment.
    void* raw = nullptr;
    DequeArray* replaced = nullptr;

    // The slots follow this struct directly in the same allocation.
    std::atomic<LfValue>* Slots() { return reinterpret_cast<std::atomic<LfValue>*>(this + 1); }
    std::atomic<LfValue>& At(std::int64_t index)
    {
        // With a capacity of 16, index 18 falls in slot 2, the slot index 2 used before it.
        return Slots()[static_cast<std::uint64_t>(index) & (capacity - 1)];
    }
};

struct DequeHeader
{
    // Grows by one for each value taken from this end and is not lowered. It has its own cache
    // line, so the thieves' exchanges do not slow the owner's access to bottom.
    alignas(64) std::atomic<std::int64_t> top{0};
    // Written by the owner alone.
    alignas(64) std::atomic<std::int64_t> bottom{0};
    std::atomic<DequeArray*> array{nullptr};
    LfWaitObject* event = nullptr; // set while the deque holds values (owner's view)
    bool eventSet = false;         // owner only
    bool fixedArray = false;       // the first array is never replaced
    std::uint64_t maxCapacity = 0; // 0: no limit
    bool hasWaitCopy = false;
    LF_ATTRIBUTES waitCopy{};
    LF_ALLOCATOR allocator{};
    LfByteCounter cbMemory{0};
    void* rawHeader = nullptr;
};

DequeHeader* FindDeque(LF_HANDLE deque)
{
    return LfFind<DequeHeader>(deque, LF_TAG_DEQUE);
}

DequeArray* MakeArray(DequeHeader& header, std::uint64_t capacity)
{
    void* raw = nullptr;
    void* memory =
        LfAllocAligned(&header.allocator, sizeof(DequeArray) + capacity * sizeof(std::atomic<LfValue>),
                       header.cbMemory, &raw);
    if (memory == nullptr)
    {
        return nullptr;
    }
    auto* array = new (memory) DequeArray();
    array->capacity = capacity;
    array->raw = raw;
    for (std::uint64_t i = 0; i < capacity; ++i)
    {
        // Starts the lifetime of each atomic in the raw memory before it is used.
        new (array->Slots() + i) std::atomic<LfValue>(0);
    }
    return array;
}

void DestroyHeader(DequeHeader* header)
{
    for (DequeArray* array = header->array.load(std::memory_order_relaxed); array != nullptr;)
    {
        // Read before the free, because the link lives inside the block being freed.
        DequeArray* replaced = array->replaced;
        LfFreeBytes(&header->allocator, array->raw);
        array = replaced;
    }
    LfCloseObject(header->event);
    LfDeleteHeader(header);
}

LfResult InitDeque(DequeHeader& header, const LF_ATTRIBUTES* attributes)
{
    const std::int32_t blockSize = attributes != nullptr ? attributes->nBlockSize : 16;
    if (blockSize < 1 || static_cast<std::uint64_t>(blockSize) > kMaxInitialCapacity)
    {
        return E_OUTOFMEMORY;
    }
    // A block size of 100 gives 128 slots. A maximum of 1000 gives a limit of 1024 slots, which
    // the array reaches by doubling three times.
    const std::uint64_t initial = std::bit_ceil(static_cast<std::uint64_t>(blockSize));
    std::int32_t maximum = attributes != nullptr ? attributes->nMaxCount : 0;
    maximum = maximum >= kMaxCountCap ? kMaxCountCap - 1 : maximum;
    header.maxCapacity = maximum >= 1 ? std::bit_ceil(static_cast<std::uint64_t>(maximum)) : 0;
    header.fixedArray = header.maxCapacity != 0 && header.maxCapacity <= 2 * initial;
    header.array.store(MakeArray(header, initial), std::memory_order_relaxed);
    if (header.array.load(std::memory_order_relaxed) == nullptr)
    {
        return E_OUTOFMEMORY;
    }
    // Without this flag the event stays null and a steal from an empty deque returns at once.
    if (attributes != nullptr && (attributes->dwFlags & LF_REMOVE_MAY_WAIT) != 0)
    {
        header.event = LfCreateEvent(true);
        if (header.event == nullptr)
        {
            return E_OUTOFMEMORY;
        }
    }
    // Kept by value, since later steals need the time-out and the wait callback after the caller's
    // structure may be gone.
    if (attributes != nullptr)
    {
        header.hasWaitCopy = true;
        header.waitCopy = *attributes;
    }
    return S_OK;
}

// Copies the live values into an array of twice the capacity; false when the deque may not grow.
bool Grow(DequeHeader& header, DequeArray& current, std::int64_t top, std::int64_t bottom)
{
    const std::uint64_t capacity = current.capacity * 2;
    if (header.fixedArray || (header.maxCapacity != 0 && capacity > header.maxCapacity))
    {
        return false;
    }
    DequeArray* grown = MakeArray(header, capacity);
    if (grown == nullptr)
    {
        return false;
    }
    // Each value keeps its index but may change slot: going from 16 to 32 slots, index 18 moves
    // from slot 2 to slot 18. Values that thieves take during the copy do no harm, as they lie
    // below top by then.
    for (std::int64_t i = top; i != bottom; ++i)
    {
        grown->At(i).store(current.At(i).load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    grown->replaced = &current;
    // The release pairs with the acquire in TrySteal, so a thief that sees the new array also sees
    // the copied values. A thief still using the old array reads the right value too, because the
    // owner writes to the new one from here on.
    header.array.store(grown, std::memory_order_release);
    return true;
}

void ClearEvent(DequeHeader& header)
{
    // The flag is set just after a Set on an existing event, so no null test is needed, and
    // repeated pops of an empty deque skip the Reset.
    if (header.eventSet)
    {
        header.eventSet = false;
        header.event->Reset();
    }
}

LfResult TrySteal(DequeHeader& header, LfValue* value)
{
    for (;;)
    {
        // Top must be read before bottom. LfDequePop does the reverse, storing bottom and then
        // reading top, and the sequentially consistent order keeps both sides from missing each
        // other over the last value.
        std::int64_t top = header.top.load(std::memory_order_seq_cst);
        const std::int64_t bottom = header.bottom.load(std::memory_order_seq_cst);
        // The difference can be -1 while the owner is popping from an empty deque.
        if (bottom - top <= 0)
        {
            return LF_WAIT_TIMEOUT;
        }
        DequeArray* array = header.array.load(std::memory_order_acquire);
        // Read before the exchange: once top has moved on, the owner may reuse the slot. If the
        // exchange fails, the value is dropped and the loop starts again with fresh indices.
        const LfValue taken = array->At(top).load(std::memory_order_relaxed);
        if (header.top.compare_exchange_strong(top, top + 1, std::memory_order_seq_cst,
                                               std::memory_order_relaxed))
        {
            *value = taken;
            return 0;
        }
    }
}

bool StealsMayWait(const DequeHeader& header)
{
    return header.hasWaitCopy && header.event != nullptr &&
           (header.waitCopy.dwFlags & LF_REMOVE_MAY_WAIT) != 0;
}

// A thief that emptied the deque leaves the event set (only the owner resets it), so a waiting
// thief backs off between waits and gives up once its own time-out has passed.
LfResult StealWaiting(DequeHeader& header, LfValue* value)
{
    const LF_ATTRIBUTES& copy = header.waitCopy;
    const auto start = std::chrono::steady_clock::now();
    std::uint32_t mask = 0;
    for (;;)
    {
        const LfResult result = TrySteal(header, value);
        if (result != LF_WAIT_TIMEOUT)
        {
            return result;
        }
        // Each wait gets the full time-out, not what is left of it. With 100 ms, a thief woken in
        // vain after 90 ms may wait another 100 ms.
        const LfResult waited =
            copy.pfnRemoveWait != nullptr
                ? copy.pfnRemoveWait(copy.pRemoveWaitContext, header.event, copy.dwRemoveTimeout,
                                     (copy.dwFlags & LF_REMOVE_WAIT_ALERTABLE) != 0 ? 1 : 0)
                : LfWaitForObject(header.event, copy.dwRemoveTimeout, 0);
        if (waited != 0)
        {
            return LF_WAIT_TIMEOUT;
        }
        // Needed because a wait on an event left set returns at once, so the time-out of the wait
        // alone might not end the loop.
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (copy.dwRemoveTimeout != LF_INFINITE && elapsed > std::chrono::milliseconds(copy.dwRemoveTimeout))
        {
            return LF_WAIT_TIMEOUT;
        }
        mask = LfBackoff(mask);
    }
}

} // namespace

LfResult LfDequeCreate(const LF_ATTRIBUTES* attributes, LF_HANDLE* deque)
{
    if (deque == nullptr)
    {
        return E_INVALIDARG;
    }
    *deque = nullptr;
    // The output has already been set to null, so a refused or failed creation leaves a null
    // handle behind.
    if (LfCheckAttributes(attributes) != S_OK)
    {
        return E_INVALIDARG;
    }
    return LfCreateContainer<DequeHeader>(
        attributes, LF_TAG_DEQUE, deque, [&](DequeHeader& header) { return InitDeque(header, attributes); },
        DestroyHeader);
}

// Returns 1 for a stale or null handle as well; the retirement then yields no header and nothing
// is freed.
int LfDequeDestroy(LF_HANDLE deque)
{
    LfDestroyContainer<DequeHeader>(deque, LF_TAG_DEQUE, DestroyHeader);
    return 1;
}

LfResult LfDequePush(LF_HANDLE deque, LfValue value)
{
    DequeHeader* header = FindDeque(deque);
    if (header == nullptr)
    {
        return E_INVALIDARG;
    }
    const std::int64_t bottom = header->bottom.load(std::memory_order_relaxed);
    const std::int64_t top = header->top.load(std::memory_order_acquire);
    DequeArray* array = header->array.load(std::memory_order_relaxed);
    // One slot stays unused: an array of 16 holds 15 values, and the push of a sixteenth makes it
    // grow first.
    if (bottom - top >= static_cast<std::int64_t>(array->capacity) - 1)
    {
        if (!Grow(*header, *array, top, bottom))
        {
            return LF_E_FULL;
        }
        array = header->array.load(std::memory_order_relaxed);
    }
    array->At(bottom).store(value, std::memory_order_relaxed);
    // The release makes the stored value visible to a thief that sees the new bottom, so the slot
    // must be written first.
    header->bottom.store(bottom + 1, std::memory_order_release);
    // Set is called just when the owner's flag is off, which spares the call on later pushes.
    if (header->event != nullptr && !header->eventSet)
    {
        header->event->Set();
        header->eventSet = true;
    }
    return S_OK;
}

LfResult LfDequePop(LF_HANDLE deque, LfValue* value)
{
    DequeHeader* header = FindDeque(deque);
    if (header == nullptr)
    {
        return E_INVALIDARG;
    }
    const std::int64_t bottom = header->bottom.load(std::memory_order_relaxed) - 1;
    DequeArray* array = header->array.load(std::memory_order_relaxed);
    // The lowered bottom must be visible to thieves before the top is read.
    header->bottom.store(bottom, std::memory_order_seq_cst);
    std::int64_t top = header->top.load(std::memory_order_seq_cst);
    // If top and bottom were both 5, bottom was lowered to 4. It is put back to 5 here, so the
    // deque is empty again and not negative.
    if (bottom - top < 0)
    {
        ClearEvent(*header);
        header->bottom.store(top, std::memory_order_relaxed);
        return LF_E_EMPTY;
    }
    const LfValue taken = array->At(bottom).load(std::memory_order_relaxed);
    // With values left between top and this one, no thief can claim it, so no exchange is needed.
    if (bottom - top > 0)
    {
        if (value != nullptr)
        {
            *value = taken;
        }
        return S_OK;
    }
    // The last value: race the thieves for it on the top.
    ClearEvent(*header);
    // Saved because a failed exchange overwrites top with the current value.
    const std::int64_t last = top;
    const bool won = header->top.compare_exchange_strong(top, last + 1, std::memory_order_seq_cst,
                                                         std::memory_order_relaxed);
    // Right for both outcomes: if top was 7, it is now 8 whether the owner or a thief took the
    // value, and bottom 8 marks the deque empty.
    header->bottom.store(last + 1, std::memory_order_relaxed);
    if (!won)
    {
        return LF_E_EMPTY;
    }
    // A null pointer is allowed and discards the value.
    if (value != nullptr)
    {
        *value = taken;
    }
    return S_OK;
}

LfResult LfDequeSteal(LF_HANDLE deque, LfValue* value)
{
    DequeHeader* header = FindDeque(deque);
    if (header == nullptr)
    {
        return E_INVALIDARG;
    }
    // A local copy lets the caller pass null, and leaves the caller's variable untouched when
    // nothing was taken.
    LfValue taken = 0;
    const LfResult result =
        StealsMayWait(*header) ? StealWaiting(*header, &taken) : TrySteal(*header, &taken);
    if (result == 0 && value != nullptr)
    {
        *value = taken;
    }
    // An empty deque and an expired wait are reported alike.
    return result == 0 ? S_OK : LF_E_EMPTY;
}

LfResult LfDequeGetMemorySize(LF_HANDLE deque, std::int64_t* bytes)
{
    return LfReportMemorySize(FindDeque(deque), bytes);
}

} // namespace lockfree
