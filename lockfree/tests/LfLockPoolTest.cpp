/*
 * Walks a single lock through its rules on one thread, where each result is certain. The
 * LockPoolTest fixture creates a pool with the flags under test, takes one record from it and
 * forwards acquire and release calls to that record. With no waiting flag a conflict comes back at
 * once as LF_E_TIMEOUT, so one thread can play several holders without blocking itself. The last
 * two tests work without the fixture because they examine the pool's creation, counters and
 * destruction.
 */
#include "lockfree/LfLockPool.h"

#include <gtest/gtest.h>

using namespace lockfree;

namespace
{

LF_LOCK_ATTRIBUTES LockAttributes(std::uint32_t flags, std::uint32_t timeout = 0)
{
    LF_LOCK_ATTRIBUTES attributes{};
    attributes.cbSize = sizeof(attributes);
    attributes.dwFlags = flags;
    attributes.dwWaitTimeout = timeout;
    attributes.nBlockSize = 16;
    return attributes;
}

class LockPoolTest : public ::testing::Test
{
protected:
    // Runs even when an ASSERT ended the test early. The pool handle is still null if Create was
    // not reached, and destroying null just returns 0.
    ~LockPoolTest() override { LfLockPoolDestroy(m_pool); }
    void Create(std::uint32_t flags, std::uint32_t timeout = 0)
    {
        const LF_LOCK_ATTRIBUTES attributes = LockAttributes(flags, timeout);
        ASSERT_EQ(LfLockPoolCreate(&attributes, &m_pool), S_OK);
        ASSERT_EQ(LfLockPoolAllocLock(m_pool, &m_lock), S_OK);
        ASSERT_NE(m_lock, nullptr);
    }
    LfResult Acquire(std::uint32_t mode) { return LfLockAcquire(m_pool, mode, m_lock); }
    LfResult Release(std::uint32_t mode) { return LfLockRelease(m_pool, mode, m_lock); }

    LF_HANDLE m_pool = nullptr;
    // Belongs to the pool and is not freed by the fixture on its own.
    LF_LOCK* m_lock = nullptr;
};

} // namespace

TEST_F(LockPoolTest, ExclusiveTryFailsWhileSharedHoldersRemain)
{
    Create(0);
    ASSERT_EQ(Acquire(LF_LOCK_SHARED), S_OK);
    ASSERT_EQ(Acquire(LF_LOCK_SHARED), S_OK);
    EXPECT_EQ(Acquire(LF_LOCK_EXCLUSIVE | LF_LOCK_TRY), LF_E_TIMEOUT);
    ASSERT_EQ(Release(LF_LOCK_SHARED), S_OK);
    // One of the two shared holds is still there, so a single release must not open the lock to a
    // writer.
    EXPECT_EQ(Acquire(LF_LOCK_EXCLUSIVE | LF_LOCK_TRY), LF_E_TIMEOUT);
    ASSERT_EQ(Release(LF_LOCK_SHARED), S_OK);
    EXPECT_EQ(Acquire(LF_LOCK_EXCLUSIVE | LF_LOCK_TRY), S_OK);
    EXPECT_EQ(Acquire(LF_LOCK_SHARED), LF_E_TIMEOUT) << "without waiting flags every acquisition is a try";
    EXPECT_EQ(Release(LF_LOCK_EXCLUSIVE), S_OK);
}

TEST_F(LockPoolTest, OwnerAskingAgainIsRefusedWithoutRecursion)
{
    // Owner tracking lets the pool see that the same thread is asking again. Without it the repeat
    // would look like any other conflict and give LF_E_TIMEOUT.
    Create(LF_LOCK_OWNER_TRACKING);
    ASSERT_EQ(Acquire(LF_LOCK_EXCLUSIVE), S_OK);
    EXPECT_EQ(Acquire(LF_LOCK_EXCLUSIVE), LF_E_RECURSION);
    EXPECT_EQ(Acquire(LF_LOCK_SHARED), LF_E_RECURSION);
    EXPECT_EQ(Release(LF_LOCK_EXCLUSIVE), S_OK);
    // The two refused requests added no hold, so one release was enough and a second finds
    // nothing.
    EXPECT_EQ(Release(LF_LOCK_EXCLUSIVE), LF_E_NOT_HELD);
}

TEST_F(LockPoolTest, RecursiveOwnerNeedsOneReleasePerAcquisition)
{
    Create(LF_LOCK_RECURSIVE | LF_LOCK_OWNER_TRACKING);
    ASSERT_EQ(Acquire(LF_LOCK_EXCLUSIVE), S_OK);
    ASSERT_EQ(Acquire(LF_LOCK_EXCLUSIVE), S_OK);
    // The depth goes from 2 to 1, so the thread still owns the lock exclusively during the shared
    // request below.
    ASSERT_EQ(Release(LF_LOCK_EXCLUSIVE), S_OK);
    EXPECT_EQ(Acquire(LF_LOCK_SHARED | LF_LOCK_TRY), S_OK) << "the owner may also take it shared";
    EXPECT_EQ(Release(LF_LOCK_SHARED), S_OK);
    ASSERT_EQ(Release(LF_LOCK_EXCLUSIVE), S_OK);
    // Two acquisitions and two releases have cancelled out, and the shared hold taken in between
    // did not change the exclusive depth.
    EXPECT_EQ(Release(LF_LOCK_EXCLUSIVE), LF_E_NOT_HELD);
}

TEST_F(LockPoolTest, ReleasesOfWhatIsNotHeldAndBadModes)
{
    Create(0);
    EXPECT_EQ(Release(LF_LOCK_SHARED), LF_E_NOT_HELD);
    EXPECT_EQ(Release(LF_LOCK_EXCLUSIVE), LF_E_NOT_HELD);
    // The two calls report an unusable mode differently: release gives LF_E_BADMODE and acquire
    // gives E_INVALIDARG.
    EXPECT_EQ(Release(2), LF_E_BADMODE);
    EXPECT_EQ(Acquire(5), E_INVALIDARG);
    // A downgrade or an upgrade converts an existing hold, so on a free lock both fail instead of
    // acquiring it.
    EXPECT_EQ(Acquire(LF_LOCK_DOWNGRADE), LF_E_NOT_HELD);
    EXPECT_EQ(Acquire(LF_LOCK_UPGRADE), LF_E_NOT_HELD);
}

TEST_F(LockPoolTest, DowngradeAndUpgrade)
{
    // With no owner tracking, holds are only counted, so this thread can stand in for two shared
    // holders.
    Create(0);
    ASSERT_EQ(Acquire(LF_LOCK_EXCLUSIVE), S_OK);
    ASSERT_EQ(Acquire(LF_LOCK_DOWNGRADE), S_OK);
    EXPECT_EQ(Acquire(LF_LOCK_SHARED), S_OK) << "after a downgrade others may share";
    EXPECT_EQ(Acquire(LF_LOCK_UPGRADE | LF_LOCK_TRY), LF_E_TIMEOUT) << "two holders: no upgrade";
    ASSERT_EQ(Release(LF_LOCK_SHARED), S_OK);
    EXPECT_EQ(Acquire(LF_LOCK_UPGRADE_UNLESS_WRITERS), S_OK) << "the only holder upgrades at once";
    // The refused shared request proves that the upgrade really made the hold exclusive, which is
    // also why the release below must name the exclusive mode.
    EXPECT_EQ(Acquire(LF_LOCK_SHARED), LF_E_TIMEOUT);
    EXPECT_EQ(Release(LF_LOCK_EXCLUSIVE), S_OK);
}

TEST_F(LockPoolTest, RecordsInitialisedByTheirOwnerNeverGoToThePool)
{
    Create(0);
    // Lock records must start on a 16-byte boundary, which a record declared by its owner has to
    // ask for.
    alignas(16) LF_LOCK own;
    ASSERT_EQ(LfLockInit(m_pool, &own), S_OK);
    EXPECT_EQ(LfLockAcquire(m_pool, LF_LOCK_EXCLUSIVE, &own), S_OK);
    EXPECT_EQ(LfLockRelease(m_pool, LF_LOCK_EXCLUSIVE, &own), S_OK);
    // The record works like any other, but its memory did not come from the pool, and taking it in
    // would hand out stack memory to a later caller.
    EXPECT_EQ(LfLockPoolFreeLock(m_pool, &own), E_INVALIDARG);

    alignas(16) unsigned char bytes[48] = {};
    // Four bytes past a 16-byte boundary, so the address alone is enough to refuse it.
    auto* misaligned = reinterpret_cast<LF_LOCK*>(bytes + 4);
    EXPECT_EQ(LfLockInit(m_pool, misaligned), E_INVALIDARG);
    EXPECT_EQ(LfLockPoolFreeLock(m_pool, misaligned), E_INVALIDARG);
}

TEST_F(LockPoolTest, HeldRecordsCannotBeFreedAndFreedRecordsComeBackZeroed)
{
    Create(0);
    ASSERT_EQ(Acquire(LF_LOCK_SHARED), S_OK);
    // A record still held must stay out of the pool, otherwise the next caller would be given a
    // lock that is in use.
    EXPECT_EQ(LfLockPoolFreeLock(m_pool, m_lock), E_INVALIDARG);
    ASSERT_EQ(Release(LF_LOCK_SHARED), S_OK);
    EXPECT_EQ(LfLockPoolFreeLock(m_pool, m_lock), S_OK);
    LF_LOCK* again = nullptr;
    ASSERT_EQ(LfLockPoolAllocLock(m_pool, &again), S_OK);
    EXPECT_EQ(again, m_lock) << "the most recently freed record is reused first";
    // A new holder gets the record without initialising it, so the state must already read as
    // free.
    EXPECT_EQ(again->state.load(), 0u);
}

TEST(LockPool, CreateChecksTheAttributeSize)
{
    LF_LOCK_ATTRIBUTES attributes = LockAttributes(0);
    attributes.cbSize = 52;
    LF_HANDLE pool = nullptr;
    EXPECT_EQ(LfLockPoolCreate(&attributes, &pool), E_INVALIDARG);
    EXPECT_EQ(LfLockPoolCreate(nullptr, nullptr), E_INVALIDARG);
    // Unlike the hash table, which gives 1 here, the lock pool answers 0 for a null handle.
    EXPECT_EQ(LfLockPoolDestroy(nullptr), 0);
}

TEST(LockPool, ReservationsAndCounters)
{
    LF_HANDLE pool = nullptr;
    ASSERT_EQ(LfLockPoolCreate(nullptr, &pool), S_OK);
    ASSERT_EQ(LfLockPoolReserveLocks(pool, 40), S_OK);
    ASSERT_EQ(LfLockPoolReserveWaiters(pool, 3), S_OK);
    std::int64_t locks = 0;
    std::int64_t waiters = 0;
    std::int64_t bytes = 0;
    ASSERT_EQ(LfLockPoolGetLockCount(pool, &locks), S_OK);
    ASSERT_EQ(LfLockPoolGetWaiterCount(pool, &waiters), S_OK);
    ASSERT_EQ(LfLockPoolGetMemorySize(pool, &bytes), S_OK);
    // Reserving makes exactly the number asked for, and the count covers records that nobody has
    // taken yet.
    EXPECT_EQ(locks, 40);
    EXPECT_EQ(waiters, 3);
    // Strictly greater, because the total also includes memory beyond the 40 lock records.
    EXPECT_GT(bytes, 40 * static_cast<std::int64_t>(sizeof(LF_LOCK)));
    EXPECT_EQ(LfLockPoolReserveLocks(pool, 0), E_INVALIDARG);
    EXPECT_EQ(LfLockPoolDestroy(pool), 1);
    // A destroyed handle is recognised as dead: destroying it again gives 0, and a query gives
    // E_INVALIDARG.
    EXPECT_EQ(LfLockPoolDestroy(pool), 0);
    EXPECT_EQ(LfLockPoolGetLockCount(pool, &locks), E_INVALIDARG);
}
