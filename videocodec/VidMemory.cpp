/*
 * Hands out aligned blocks cut from larger calloc blocks and, when asked, keeps an account of
 * them. Allocation and release check an atomic flag first and enter the locked record only when it
 * is set. The record is a dense array keyed by block address, with running sums changed under the
 * same lock, so the query functions read matching figures.
 */
#include "videocodec/VidMemory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
// The length is the one requested, without padding, and the address is the aligned one the caller
// holds, which is what Untrack searches for.
struct TTrackedBlock
{
    std::size_t length;
    std::uint32_t alignment;
    void* address;
};

// Decoders open on the loader thread while the main thread closes others, so the record is guarded;
// with tracking off the lock is never taken.
struct TTracking
{
    std::atomic<bool> enabled{false};
    std::mutex lock;
    TTrackedBlock* entries = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t count = 0;
    std::size_t inUse = 0;
    std::size_t peak = 0;
};

// A function-local static is built on first use, so allocations made during static initialisation
// already find it ready.
TTracking& Tracking()
{
    static TTracking tracking;
    return tracking;
}

constexpr std::uint32_t kInitialTrackingCapacity = 1024;

// The record grows rather than dropping blocks: a block it forgot would make the sums lie.
bool ReserveEntry(TTracking& t)
{
    if (t.count < t.capacity)
        return true;
    const std::uint32_t capacity = t.capacity ? t.capacity * 2 : kInitialTrackingCapacity;
    auto* grown = static_cast<TTrackedBlock*>(std::calloc(capacity, sizeof(TTrackedBlock)));
    if (!grown)
        return false;
    if (t.entries)
        std::memcpy(grown, t.entries, sizeof(TTrackedBlock) * t.count);
    std::free(t.entries);
    t.entries = grown;
    t.capacity = capacity;
    return true;
}

void Track(void* address, std::size_t length, std::uint32_t alignment)
{
    TTracking& t = Tracking();
    std::lock_guard<std::mutex> held(t.lock);
    // The flag is read again under the lock, since the caller's unlocked look may be out of date.
    if (!t.enabled.load(std::memory_order_relaxed) || !ReserveEntry(t))
        return;
    t.entries[t.count++] = TTrackedBlock{length, alignment, address};
    t.inUse += length;
    if (t.inUse > t.peak)
        t.peak = t.inUse;
}

void Untrack(void* address)
{
    TTracking& t = Tracking();
    std::lock_guard<std::mutex> held(t.lock);
    for (std::uint32_t i = 0; i < t.count; ++i)
    {
        if (t.entries[i].address != address)
            continue;
        t.inUse -= t.entries[i].length;
        // The last entry fills the gap, so order is not kept: freeing A from A, B, C leaves C, B.
        // An address not found changes nothing.
        t.entries[i] = t.entries[--t.count];
        return;
    }
}
} // namespace

void* VidAlignedAlloc(std::size_t length, std::uint32_t alignment)
{
    if (!VidIsPowerOfTwo(alignment))
        return nullptr;
    // Room for the alignment and a whole pointer in front of the block.
    const std::size_t extra = alignment + sizeof(void*) - 1;
    // Tested by subtraction, because length + extra could wrap to a small size.
    if (length > SIZE_MAX - extra)
        return nullptr;
    void* heap = std::calloc(1, length + extra);
    if (!heap)
        return nullptr;
    // With 8-byte pointers, alignment 16 and a heap block at 0x1000, first is 0x1008 and the block
    // starts at 0x1010. The round-up moves it by at most alignment - 1 bytes, which extra covers.
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(heap) + sizeof(void*);
    const std::uintptr_t aligned = (first + alignment - 1) & ~static_cast<std::uintptr_t>(alignment - 1);
    void* block = reinterpret_cast<void*>(aligned);
    // Copied bytewise because a small alignment can leave this slot unaligned for a pointer.
    std::memcpy(static_cast<char*>(block) - sizeof(void*), &heap, sizeof(void*));
    if (Tracking().enabled.load(std::memory_order_relaxed))
        Track(block, length, alignment);
    return block;
}

void VidAlignedFree(void* block)
{
    if (!block)
        return;
    // Must come before the free: afterwards another thread could receive the same address, and its
    // new entry would be the one removed.
    if (Tracking().enabled.load(std::memory_order_relaxed))
        Untrack(block);
    void* heap = nullptr;
    std::memcpy(&heap, static_cast<char*>(block) - sizeof(void*), sizeof(void*));
    std::free(heap);
}

void VidSetMemoryTracking(int on)
{
    TTracking& t = Tracking();
    std::lock_guard<std::mutex> held(t.lock);
    if (on)
        ReserveEntry(t);
    t.enabled.store(on != 0, std::memory_order_relaxed);
}

std::size_t VidGetMemoryInUse()
{
    TTracking& t = Tracking();
    std::lock_guard<std::mutex> held(t.lock);
    return t.enabled.load(std::memory_order_relaxed) ? t.inUse : 0;
}

std::size_t VidGetPeakMemory()
{
    TTracking& t = Tracking();
    std::lock_guard<std::mutex> held(t.lock);
    return t.enabled.load(std::memory_order_relaxed) ? t.peak : 0;
}

std::uint32_t VidGetTrackedBlockCount()
{
    TTracking& t = Tracking();
    std::lock_guard<std::mutex> held(t.lock);
    return t.enabled.load(std::memory_order_relaxed) ? t.count : 0;
}

void VidEndMemoryTracking()
{
    TTracking& t = Tracking();
    std::lock_guard<std::mutex> held(t.lock);
    if (!t.enabled.load(std::memory_order_relaxed))
        return;
    // The flag stays on, so the next allocation starts a new array at the initial capacity.
    std::free(t.entries);
    t.entries = nullptr;
    t.capacity = 0;
    t.count = 0;
    t.inUse = 0;
    t.peak = 0;
}

int VidIsPowerOfTwo(std::uint32_t value)
{
    // Clearing the lowest set bit leaves 0 only for a single bit: 16 & 15 is 0, 24 & 23 is 16.
    // Zero would pass that test, hence the first check.
    return value != 0 && (value & (value - 1)) == 0 ? 1 : 0;
}

int VidDividesEvenly(std::uint32_t value, std::uint32_t divisor)
{
    return divisor != 0 && value % divisor == 0 ? 1 : 0;
}
