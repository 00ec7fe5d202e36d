#pragma once

// The lock pool's header and the bit layout of a lock record's state word, shared by the pool
// management and the lock operations.

#include "lockfree/LfLockPool.h"
#include "lockfree/detail/LfIndexFreeList.h"
#include "lockfree/detail/LfMemory.h"
#include "lockfree/detail/LfNodePool.h"
#include "lockfree/detail/LfSegmentedArray.h"
#include "lockfree/detail/LfWaitObject.h"

#include <atomic>
#include <cstdint>

namespace lockfree
{

namespace lockbits
{

inline constexpr std::uint64_t kHolderOne = 1;
inline constexpr std::uint64_t kHolders = 0x7FFF;
inline constexpr std::uint64_t kUpgradePending = std::uint64_t{1} << 15;
inline constexpr std::uint64_t kExclusive = std::uint64_t{1} << 16;
inline constexpr std::uint64_t kWriterOne = std::uint64_t{1} << 17;
inline constexpr std::uint64_t kWriters = std::uint64_t{0x7FFF} << 17;
inline constexpr std::uint64_t kLockWord = 0xFFFFFFFF;
inline constexpr std::uint64_t kReaderOne = std::uint64_t{1} << 32;
inline constexpr std::uint64_t kReaders = std::uint64_t{0x7FFF} << 32;
inline constexpr std::uint64_t kSpinHint = std::uint64_t{1} << 47;
inline constexpr std::uint64_t kOwnerInitialised = std::uint64_t{1} << 48;
inline constexpr int kRecordShift = 49;
inline constexpr std::uint64_t kRecord = std::uint64_t{0x7FFF} << kRecordShift;

constexpr std::uint64_t Holders(std::uint64_t s)
{
    return s & kHolders;
}
constexpr std::uint64_t Writers(std::uint64_t s)
{
    return (s & kWriters) >> 17;
}
constexpr std::uint64_t Readers(std::uint64_t s)
{
    return (s & kReaders) >> 32;
}
constexpr std::uint32_t RecordOf(std::uint64_t s)
{
    return static_cast<std::uint32_t>((s & kRecord) >> kRecordShift);
}
constexpr std::uint64_t WithRecord(std::uint64_t s, std::uint32_t record)
{
    return (s & ~kRecord) | (std::uint64_t{record} << kRecordShift);
}
constexpr bool AnyoneWaits(std::uint64_t s)
{
    return (s & (kWriters | kReaders)) != 0;
}

} // namespace lockbits

// One wait record: shared waiters sleep on the semaphore, exclusive waiters on the auto-reset event.
struct LfLockWaitRecord
{
    LfWaitObject* semaphore = nullptr;
    LfWaitObject* event = nullptr;
    std::uint32_t index = 0;
    std::atomic<std::uint32_t> link{0};
    void* raw = nullptr;
};

inline constexpr std::uint32_t kMaxWaitRecords = 0x8000; // indices 1 to 0x7FFF

struct LfLockPoolHeader
{
    LfNodePool<LF_LOCK> locks;
    LfIndexFreeList freeWaitRecords;
    LfSegmentedArray<std::atomic<LfLockWaitRecord*>> waitRecords;
    std::atomic<std::uint32_t> waitRecordCount{1}; // next index to claim; kMaxWaitRecords stops making
    std::atomic<std::int64_t> waitRecordsMade{0};
    int ownerMode = -1; // -1 none, 0 owner tracking, 1 tracking and recursive
    bool hasCopy = false;
    LF_LOCK_ATTRIBUTES copy{};
    LF_ALLOCATOR allocator{};
    LfByteCounter cbMemory{0};
    void* rawHeader = nullptr;

    bool TracksOwner() const { return ownerMode >= 0; }
    bool Recursive() const { return ownerMode == 1; }
    bool MayWait() const { return hasCopy && (copy.dwFlags & LF_LOCK_MAY_WAIT) != 0; }
    bool Spins() const { return hasCopy && (copy.dwFlags & LF_LOCK_SPIN) != 0; }
    LfLockWaitRecord& WaitRecord(std::uint32_t index) const
    {
        return *waitRecords.Find(index)->load(std::memory_order_acquire);
    }
};

// A free wait record, made when none is free; null when no more can be made.
LfLockWaitRecord* LfTakeWaitRecord(LfLockPoolHeader& pool);
void LfGiveBackWaitRecord(LfLockPoolHeader& pool, std::uint32_t index);
// This thread's id for owner tracking; never 0.
std::uint32_t LfCurrentThreadId();

} // namespace lockfree
