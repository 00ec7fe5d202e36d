#pragma once

// Reader-writer locks whose state lives in small records, handed out by a pool or supplied by the
// caller, with a shared table of wait records (a semaphore for shared waiters and an event for
// exclusive waiters) that a lock borrows only while threads wait on it. Locks can be taken shared
// or exclusive, downgraded and upgraded, tried, waited for with a time-out and, when the pool is
// made so, owned by a thread and taken again recursively. Exclusive waiters are preferred.

#include "lockfree/LfTypes.h"

#include <atomic>
#include <cstdint>

namespace lockfree
{

// dwFlags of LF_LOCK_ATTRIBUTES.
inline constexpr std::uint32_t LF_LOCK_RECURSIVE = 0x1;
inline constexpr std::uint32_t LF_LOCK_OWNER_TRACKING = 0x2;
inline constexpr std::uint32_t LF_LOCK_MAY_WAIT = 0x4;
inline constexpr std::uint32_t LF_LOCK_SPIN = 0x10;
inline constexpr std::uint32_t LF_LOCK_ALERTABLE = 0x20;

// cbSize must be sizeof(LF_LOCK_ATTRIBUTES).
struct LF_LOCK_ATTRIBUTES
{
    std::uint32_t dwFlags;
    std::int32_t nBlockSize; // lock records per block, kept within 16 to 256
    void* pWaitContext;
    std::uint32_t dwWaitTimeout; // milliseconds; LF_INFINITE never times out
    LfWaitCallback pfnWait;
    std::uint32_t cbSize;
};

// Acquire modes; adding LF_LOCK_TRY makes any of them a try that never waits.
inline constexpr std::uint32_t LF_LOCK_SHARED = 0;
inline constexpr std::uint32_t LF_LOCK_EXCLUSIVE = 1;
inline constexpr std::uint32_t LF_LOCK_DOWNGRADE = 2;
inline constexpr std::uint32_t LF_LOCK_UPGRADE_UNLESS_WRITERS = 3;
inline constexpr std::uint32_t LF_LOCK_UPGRADE = 4;
inline constexpr std::uint32_t LF_LOCK_TRY = 8;

// A lock record. `state` holds the lock word (low half: shared holders, pending upgrade, exclusive
// bit, exclusive waiters) and the wait word (high half: shared waiters, spin hint, "initialised by
// its owner", attached wait record), changed together by one compare-exchange.
struct alignas(16) LF_LOCK
{
    std::atomic<std::uint64_t> state{0};
    std::atomic<std::uint32_t> dwOwnerThread{0}; // exclusive holder (owner tracking only)
    std::uint32_t nRecursion = 0;                // further exclusive acquisitions by the holder
    std::atomic<std::uint32_t> link{0};          // next free record while in the pool
    std::uint32_t nPoolIndex = 0;                // the record's index in its pool, 0 when the caller's
};

LfResult LfLockPoolCreate(const LF_LOCK_ATTRIBUTES* attributes, LF_HANDLE* pool);
// 1, or 0 for a null, foreign or destroyed handle.
int LfLockPoolDestroy(LF_HANDLE pool);
// S_OK and a zeroed record from the pool; E_OUTOFMEMORY.
LfResult LfLockPoolAllocLock(LF_HANDLE pool, LF_LOCK** lock);
// S_OK; E_INVALIDARG when the record is misaligned, not the pool's, held, waited on, or was
// initialised by its owner.
LfResult LfLockPoolFreeLock(LF_HANDLE pool, LF_LOCK* lock);
// Prepares a caller's record; such a record is never given to the pool. E_INVALIDARG when misaligned.
LfResult LfLockInit(LF_HANDLE pool, LF_LOCK* lock);
// Makes n lock records (1 to 0x7FFFFFE) or n wait records ahead; E_FAIL when fewer were made.
LfResult LfLockPoolReserveLocks(LF_HANDLE pool, std::int32_t count);
LfResult LfLockPoolReserveWaiters(LF_HANDLE pool, std::int32_t count);
// S_OK; 0x80070102 when a try or a zero time-out finds the lock busy; LF_E_NOT_HELD,
// LF_E_UPGRADE_PENDING, LF_E_WRITER_WAITING, LF_E_RECURSION; E_OUTOFMEMORY when no wait record can
// be had; a converted wait result; E_INVALIDARG for another mode.
LfResult LfLockAcquire(LF_HANDLE pool, std::uint32_t mode, LF_LOCK* lock);
// mode 0 shared or 1 exclusive. S_OK; LF_E_NOT_HELD; LF_E_BADMODE for another mode.
LfResult LfLockRelease(LF_HANDLE pool, std::uint32_t mode, LF_LOCK* lock);
LfResult LfLockPoolGetMemorySize(LF_HANDLE pool, std::int64_t* bytes);
LfResult LfLockPoolGetLockCount(LF_HANDLE pool, std::int64_t* count);
LfResult LfLockPoolGetWaiterCount(LF_HANDLE pool, std::int64_t* count);

} // namespace lockfree
