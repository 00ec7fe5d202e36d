/*
 * Puts one lock under contention from several threads and checks that exclusive holders are alone.
 * RunReadersAndWriters makes a waiting pool, and its threads take the lock in a fixed mix of
 * modes, calling CheckShared or CheckExclusive on one Guarded object while they hold it. Those
 * checks only record a violation, and the verdict is read after all threads are joined. Two
 * further tests fix the order of events by hand, to watch a blocked writer wake and to let waits
 * expire.
 */
#include "lockfree/LfLockPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace lockfree;

namespace
{

// The two holder counts and the flag are atomic because they must stay readable when exclusion
// fails. The counter is plain, so overlapping writers can lose increments, which the final
// comparison reveals.
struct Guarded
{
    std::atomic<int> readers{0};
    std::atomic<int> writers{0};
    std::atomic<bool> broken{false};
    long long counter = 0; // written only under the exclusive lock
};

void CheckShared(Guarded& g)
{
    // The reader announces itself before looking for writers, and CheckExclusive does the mirror
    // image. When both sides come in together, at least one of them therefore sees the other.
    // Checking first would let both miss it.
    g.readers.fetch_add(1);
    if (g.writers.load() != 0)
    {
        g.broken.store(true);
    }
    g.readers.fetch_sub(1);
}

void CheckExclusive(Guarded& g)
{
    // fetch_add returns the count before this writer, so anything but zero means that a second
    // writer is inside.
    if (g.writers.fetch_add(1) != 0 || g.readers.load() != 0)
    {
        g.broken.store(true);
    }
    ++g.counter;
    g.writers.fetch_sub(1);
}

// Makes a pool whose waits do not expire, so acquisitions without LF_LOCK_TRY can be expected to
// succeed. A lost wake-up would show as a hang, not as an error code. The caller destroys the
// pool.
LF_HANDLE MakeWaitingPool(std::uint32_t extraFlags)
{
    LF_LOCK_ATTRIBUTES attributes{};
    attributes.cbSize = sizeof(attributes);
    attributes.dwFlags = LF_LOCK_MAY_WAIT | extraFlags;
    attributes.dwWaitTimeout = LF_INFINITE;
    LF_HANDLE pool = nullptr;
    EXPECT_EQ(LfLockPoolCreate(&attributes, &pool), S_OK);
    return pool;
}

void RunReadersAndWriters(std::uint32_t extraFlags, bool upgrades)
{
    LF_HANDLE pool = MakeWaitingPool(extraFlags);
    LF_LOCK* lock = nullptr;
    ASSERT_EQ(LfLockPoolAllocLock(pool, &lock), S_OK);
    Guarded guarded;
    constexpr int kThreads = 6;
    constexpr int kRounds = 3000;
    // Counts the exclusive passes as they happen, because the number of successful upgrades varies
    // from run to run. Without upgrades it is 6 * 750 = 4500.
    std::atomic<long long> exclusiveRounds{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kRounds; ++i)
                {
                    // Adding the thread number shifts the pattern, so neighbouring threads ask for
                    // different modes in the same round: in round 0, thread 0 writes while threads
                    // 1 to 3 do not.
                    const int kind = (i + t) % 4;
                    if (kind == 0)
                    {
                        ASSERT_EQ(LfLockAcquire(pool, LF_LOCK_EXCLUSIVE, lock), S_OK);
                        CheckExclusive(guarded);
                        exclusiveRounds.fetch_add(1);
                        ASSERT_EQ(LfLockRelease(pool, LF_LOCK_EXCLUSIVE, lock), S_OK);
                    }
                    else if (kind == 1 && upgrades)
                    {
                        ASSERT_EQ(LfLockAcquire(pool, LF_LOCK_SHARED, lock), S_OK);
                        CheckShared(guarded);
                        // The shared hold is kept while asking. CheckShared has already taken its
                        // reader count back, otherwise the exclusive check below would trip over
                        // this thread's own entry.
                        const LfResult result = LfLockAcquire(pool, LF_LOCK_UPGRADE, lock);
                        if (result == S_OK)
                        {
                            CheckExclusive(guarded);
                            exclusiveRounds.fetch_add(1);
                            // Going back to shared lets both outcomes share the one shared release
                            // after the branch.
                            ASSERT_EQ(LfLockAcquire(pool, LF_LOCK_DOWNGRADE, lock), S_OK);
                            CheckShared(guarded);
                        }
                        else
                        {
                            // Two holders that both waited to upgrade would each wait for the
                            // other's shared hold, so one of them is turned down. It still holds
                            // the lock shared and must release it.
                            ASSERT_EQ(result, LF_E_UPGRADE_PENDING);
                        }
                        ASSERT_EQ(LfLockRelease(pool, LF_LOCK_SHARED, lock), S_OK);
                    }
                    else
                    {
                        ASSERT_EQ(LfLockAcquire(pool, LF_LOCK_SHARED, lock), S_OK);
                        CheckShared(guarded);
                        ASSERT_EQ(LfLockRelease(pool, LF_LOCK_SHARED, lock), S_OK);
                    }
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_FALSE(guarded.broken.load()) << "a writer overlapped another holder";
    // Reading the plain counter is fine here because the joins order it after every write.
    EXPECT_EQ(guarded.counter, exclusiveRounds.load());
    EXPECT_EQ(lock->state.load() & 0xFFFFFFFFu, 0u) << "nobody holds or waits at the end";
    LfLockPoolDestroy(pool);
}

} // namespace

TEST(LockPoolStress, ReadersAndWritersExcludeEachOther)
{
    RunReadersAndWriters(0, false);
}

TEST(LockPoolStress, UpgradesAndDowngradesKeepExclusion)
{
    RunReadersAndWriters(0, true);
}

TEST(LockPoolStress, SpinningPoolKeepsExclusion)
{
    RunReadersAndWriters(LF_LOCK_SPIN, true);
}

TEST(LockPoolStress, ExclusiveWaiterWakesWhenTheLastReaderLeaves)
{
    LF_HANDLE pool = MakeWaitingPool(0);
    LF_LOCK* lock = nullptr;
    ASSERT_EQ(LfLockPoolAllocLock(pool, &lock), S_OK);
    ASSERT_EQ(LfLockAcquire(pool, LF_LOCK_SHARED, lock), S_OK);
    std::atomic<bool> acquired{false};
    std::thread writer(
        [&]
        {
            EXPECT_EQ(LfLockAcquire(pool, LF_LOCK_EXCLUSIVE, lock), S_OK);
            acquired.store(true);
            EXPECT_EQ(LfLockRelease(pool, LF_LOCK_EXCLUSIVE, lock), S_OK);
        });
    // Gives the writer time to reach its wait. The checks that follow expect it to be queued
    // behind the shared hold.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(acquired.load());
    // The lock is only held shared at this moment, so it is the waiting writer that turns this
    // request away.
    EXPECT_EQ(LfLockAcquire(pool, LF_LOCK_SHARED | LF_LOCK_TRY, lock), LF_E_TIMEOUT)
        << "writers are preferred";
    ASSERT_EQ(LfLockRelease(pool, LF_LOCK_SHARED, lock), S_OK);
    writer.join();
    EXPECT_TRUE(acquired.load());
    std::int64_t waiters = 0;
    LfLockPoolGetWaiterCount(pool, &waiters);
    // The writer has finished by now, so this number counts wait records that were made, not
    // threads waiting at the moment.
    EXPECT_EQ(waiters, 1) << "one wait record served the wait";
    LfLockPoolDestroy(pool);
}

TEST(LockPoolStress, AWaitThatRunsOutOfTimeGivesUpCleanly)
{
    LF_LOCK_ATTRIBUTES attributes{};
    attributes.cbSize = sizeof(attributes);
    attributes.dwFlags = LF_LOCK_MAY_WAIT;
    attributes.dwWaitTimeout = 20;
    LF_HANDLE pool = nullptr;
    ASSERT_EQ(LfLockPoolCreate(&attributes, &pool), S_OK);
    LF_LOCK* lock = nullptr;
    ASSERT_EQ(LfLockPoolAllocLock(pool, &lock), S_OK);
    ASSERT_EQ(LfLockAcquire(pool, LF_LOCK_EXCLUSIVE, lock), S_OK);
    std::thread other(
        [&]
        {
            // Both waits expire while the main thread still holds the lock, since it releases only
            // after the join. Trying each mode covers the clean-up for a shared and for an
            // exclusive waiter.
            EXPECT_EQ(LfLockAcquire(pool, LF_LOCK_SHARED, lock), LF_E_TIMEOUT);
            EXPECT_EQ(LfLockAcquire(pool, LF_LOCK_EXCLUSIVE, lock), LF_E_TIMEOUT);
        });
    other.join();
    ASSERT_EQ(LfLockRelease(pool, LF_LOCK_EXCLUSIVE, lock), S_OK);
    EXPECT_EQ(lock->state.load(), 0u) << "the timed-out waiters left no count and no wait record behind";
    LfLockPoolDestroy(pool);
}
