/*
 * Creates and destroys lock pools, hands out lock records and keeps the wait records on which
 * blocked threads sleep. Lock records come from the header's node pool; wait records come from a
 * free list and are made one at a time when it is empty. A wait record in use stays allocated
 * until DestroyPool, so a lock operation may still read one that was just given back.
 */
#include "lockfree/LfLockPool.h"

#include "lockfree/detail/LfContainer.h"
#include "lockfree/detail/LfHandleTable.h"
#include "lockfree/detail/LfHeader.h"
#include "lockfree/detail/LfLimits.h"
#include "lockfree/detail/LfLockPoolState.h"
#include "lockfree/detail/LfProcessor.h"

#include <algorithm>
#include <new>

namespace lockfree
{

namespace
{

// Without one of these flags no attribute copy is kept, and the pool then neither waits nor spins.
constexpr std::uint32_t kCopiedFlags = LF_LOCK_MAY_WAIT | LF_LOCK_SPIN | LF_LOCK_ALERTABLE;
constexpr std::int32_t kMaxReserve = 0x7FFFFFE;

LfLockPoolHeader* FindPool(LF_HANDLE pool)
{
    return LfFind<LfLockPoolHeader>(pool, LF_TAG_LOCKS);
}

bool IsAligned(const void* pointer, std::uintptr_t alignment)
{
    return reinterpret_cast<std::uintptr_t>(pointer) % alignment == 0;
}

// Makes one record under a newly claimed index. Indices start at 1, because 0 in the state word
// means no record, and end at 0x7FFF, the most its 15-bit field holds.
LfLockWaitRecord* MakeWaitRecord(LfLockPoolHeader& pool)
{
    std::uint32_t index = pool.waitRecordCount.load(std::memory_order_relaxed);
    do
    {
        if (index >= kMaxWaitRecords)
        {
            return nullptr;
        }
    } while (!pool.waitRecordCount.compare_exchange_weak(index, index + 1, std::memory_order_relaxed));
    void* raw = nullptr;
    void* memory = LfAllocAligned(&pool.allocator, sizeof(LfLockWaitRecord), pool.cbMemory, &raw);
    std::atomic<LfLockWaitRecord*>* slot =
        memory != nullptr ? pool.waitRecords.Ensure(index, &pool.allocator, pool.cbMemory) : nullptr;
    auto* record = memory != nullptr ? new (memory) LfLockWaitRecord() : nullptr;
    if (record != nullptr)
    {
        record->semaphore = LfCreateSemaphore();
        record->event = LfCreateEvent(false);
        record->index = index;
        record->raw = raw;
    }
    // A null slot also covers failed memory, so record is dereferenced only when it exists.
    if (slot == nullptr || record->semaphore == nullptr || record->event == nullptr)
    {
        // No further record is made once one fails.
        pool.waitRecordCount.store(kMaxWaitRecords, std::memory_order_relaxed);
        if (record != nullptr)
        {
            LfCloseObject(record->semaphore);
            LfCloseObject(record->event);
        }
        LfFreeBytes(&pool.allocator, raw);
        return nullptr;
    }
    // The release store pairs with the acquire load in WaitRecord, so a reader of the slot sees
    // the objects and index filled in.
    slot->store(record, std::memory_order_release);
    pool.waitRecordsMade.fetch_add(1, std::memory_order_relaxed);
    return record;
}

void DestroyPool(LfLockPoolHeader* pool)
{
    const std::uint32_t made =
        std::min(pool->waitRecordCount.load(std::memory_order_acquire), kMaxWaitRecords);
    // After a failed creation the range runs to the ceiling and includes indices without a record,
    // hence the two null checks.
    for (std::uint32_t index = 1; index < made; ++index)
    {
        std::atomic<LfLockWaitRecord*>* slot = pool->waitRecords.Find(index);
        LfLockWaitRecord* record = slot != nullptr ? slot->load(std::memory_order_acquire) : nullptr;
        if (record != nullptr)
        {
            LfCloseObject(record->semaphore);
            LfCloseObject(record->event);
            LfFreeBytes(&pool->allocator, record->raw);
        }
    }
    // The slots hold the pointers to the records, so they go after them; the header, which holds
    // the allocator, goes last.
    pool->waitRecords.FreeAll(&pool->allocator);
    pool->locks.FreeAll();
    LfDeleteHeader(pool);
}

LfResult InitPool(LfLockPoolHeader& header, const LF_LOCK_ATTRIBUTES* attributes)
{
    const std::uint32_t flags = attributes != nullptr ? attributes->dwFlags : 0;
    // The recursive flag wins over plain tracking: with it the mode is 1, with tracking alone 0,
    // with neither -1.
    header.ownerMode = (flags & LF_LOCK_RECURSIVE) != 0 ? 1 : (flags & LF_LOCK_OWNER_TRACKING) != 0 ? 0 : -1;
    header.hasCopy = (flags & kCopiedFlags) != 0;
    if (header.hasCopy)
    {
        header.copy = *attributes;
    }
    // nMaxCount stays 0, which LfComputeLimits reads as no limit; an nBlockSize of 1000 becomes
    // 256.
    LF_ATTRIBUTES blockAttributes{};
    blockAttributes.cbSize = sizeof(blockAttributes);
    blockAttributes.nBlockSize = attributes != nullptr ? attributes->nBlockSize : kDefaultBlockSize;
    header.locks.Init(LfComputeLimits(&blockAttributes, sizeof(LF_LOCK)), &header.allocator,
                      &header.cbMemory);
    return S_OK;
}

} // namespace

LfLockWaitRecord* LfTakeWaitRecord(LfLockPoolHeader& pool)
{
    // Pop may read the link of a record another thread has just taken; the memory is still there,
    // and the tagged head makes the exchange fail.
    const std::uint32_t index = pool.freeWaitRecords.Pop(
        [&pool](std::uint32_t i) -> std::atomic<std::uint32_t>& { return pool.WaitRecord(i).link; });
    return index != 0 ? &pool.WaitRecord(index) : MakeWaitRecord(pool);
}

void LfGiveBackWaitRecord(LfLockPoolHeader& pool, std::uint32_t index)
{
    // The semaphore and event are not reset, so the next user of the record may wake once for
    // nothing and has to re-check the state.
    pool.freeWaitRecords.Push(
        index, [&pool](std::uint32_t i) -> std::atomic<std::uint32_t>& { return pool.WaitRecord(i).link; });
}

std::uint32_t LfCurrentThreadId()
{
    // Starts at 1 because an owner field of 0 means that no thread owns the lock.
    static std::atomic<std::uint32_t> next{1};
    thread_local const std::uint32_t id = next.fetch_add(1, std::memory_order_relaxed);
    return id;
}

LfResult LfLockPoolCreate(const LF_LOCK_ATTRIBUTES* attributes, LF_HANDLE* pool)
{
    if (pool == nullptr)
    {
        return E_INVALIDARG;
    }
    *pool = nullptr;
    if (attributes != nullptr && attributes->cbSize != sizeof(LF_LOCK_ATTRIBUTES))
    {
        return E_INVALIDARG;
    }
    return LfCreateContainer<LfLockPoolHeader>(
        nullptr, LF_TAG_LOCKS, pool, [&](LfLockPoolHeader& header) { return InitPool(header, attributes); },
        DestroyPool);
}

int LfLockPoolDestroy(LF_HANDLE pool)
{
    return LfDestroyContainer<LfLockPoolHeader>(pool, LF_TAG_LOCKS, DestroyPool) ? 1 : 0;
}

LfResult LfLockPoolAllocLock(LF_HANDLE pool, LF_LOCK** lock)
{
    LfLockPoolHeader* header = FindPool(pool);
    if (header == nullptr || lock == nullptr)
    {
        return E_INVALIDARG;
    }
    *lock = nullptr;
    const std::uint32_t index = header->locks.Get();
    if (index == 0)
    {
        return E_OUTOFMEMORY;
    }
    LF_LOCK& record = header->locks.At(index);
    // A reused node may still have its former contents, so the fields are set again;
    // LfLockPoolFreeLock later finds the node through nPoolIndex.
    record.state.store(0, std::memory_order_relaxed);
    record.dwOwnerThread.store(0, std::memory_order_relaxed);
    record.nRecursion = 0;
    record.nPoolIndex = index;
    *lock = &record;
    return S_OK;
}

LfResult LfLockPoolFreeLock(LF_HANDLE pool, LF_LOCK* lock)
{
    LfLockPoolHeader* header = FindPool(pool);
    const std::uintptr_t alignment = header != nullptr && header->TracksOwner() ? 16 : 8;
    if (header == nullptr || lock == nullptr || !IsAligned(lock, alignment))
    {
        return E_INVALIDARG;
    }
    const std::uint64_t state = lock->state.load(std::memory_order_acquire);
    const bool held = (state & (lockbits::kHolders | lockbits::kExclusive | lockbits::kUpgradePending)) != 0;
    const std::uint32_t index = lock->nPoolIndex;
    // The index comes from the record itself, so it is checked against the address before it is
    // pushed.
    const bool ours = header->locks.IsNodeAddress(index, lock);
    // kOwnerInitialised marks a lock set up by LfLockInit, whose memory comes from the caller, so
    // it must not enter the node pool.
    if (held || lockbits::AnyoneWaits(state) || (state & lockbits::kOwnerInitialised) != 0 || !ours)
    {
        return E_INVALIDARG;
    }
    header->locks.Push(index);
    return S_OK;
}

LfResult LfLockInit(LF_HANDLE pool, LF_LOCK* lock)
{
    if (FindPool(pool) == nullptr || lock == nullptr || !IsAligned(lock, 8))
    {
        return E_INVALIDARG;
    }
    // Overwrites the whole state, so the lock must not be held or waited for. The lock operations
    // leave this bit set.
    lock->state.store(lockbits::kOwnerInitialised, std::memory_order_release);
    lock->dwOwnerThread.store(0, std::memory_order_relaxed);
    lock->nRecursion = 0;
    lock->nPoolIndex = 0;
    return S_OK;
}

LfResult LfLockPoolReserveLocks(LF_HANDLE pool, std::int32_t count)
{
    LfLockPoolHeader* header = FindPool(pool);
    if (header == nullptr || count < 1 || count > kMaxReserve)
    {
        return E_INVALIDARG;
    }
    const std::int64_t before = header->locks.TotalNodes();
    const std::uint32_t first = header->locks.Grow(static_cast<std::uint32_t>(count));
    if (first == 0)
    {
        return E_FAIL;
    }
    header->locks.Push(first);
    return header->locks.TotalNodes() - before >= count ? S_OK : E_FAIL;
}

LfResult LfLockPoolReserveWaiters(LF_HANDLE pool, std::int32_t count)
{
    LfLockPoolHeader* header = FindPool(pool);
    if (header == nullptr || count < 1)
    {
        return E_INVALIDARG;
    }
    for (std::int32_t i = 0; i < count; ++i)
    {
        // Calls MakeWaitRecord directly, since LfTakeWaitRecord could hand back the record freed
        // in the previous pass. If the third of 3 fails, the first two stay in the pool.
        LfLockWaitRecord* record = MakeWaitRecord(*header);
        if (record == nullptr)
        {
            return E_FAIL;
        }
        LfGiveBackWaitRecord(*header, record->index);
    }
    return S_OK;
}

LfResult LfLockPoolGetMemorySize(LF_HANDLE pool, std::int64_t* bytes)
{
    return LfReportMemorySize(FindPool(pool), bytes);
}

LfResult LfLockPoolGetLockCount(LF_HANDLE pool, std::int64_t* count)
{
    return LfReport(FindPool(pool), count, [](LfLockPoolHeader& h) { return h.locks.TotalNodes(); });
}

LfResult LfLockPoolGetWaiterCount(LF_HANDLE pool, std::int64_t* count)
{
    // waitRecordCount would not do here: it starts at 1 and jumps to the ceiling after a failure.
    return LfReport(FindPool(pool), count,
                    [](LfLockPoolHeader& h) { return h.waitRecordsMade.load(std::memory_order_relaxed); });
}

} // namespace lockfree
