// Slice jobs: every slice runs exactly once, however many threads take part and whenever they come.
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "coreengine/tests/ThreadWork/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using threadwork_test::CTestPool;

namespace
{

// Counts the runs of each slice; slices of one job sleep now and then so that they overlap.
struct TSliceRuns
{
    explicit TSliceRuns(uint32_t n) : nSlices(n), pRuns(std::make_unique<std::atomic<int>[]>(n)) {}

    static int Job(uint32_t nStart, uint32_t nEnd, void* pUser)
    {
        auto* runs = static_cast<TSliceRuns*>(pUser);
        EXPECT_EQ(nStart + 1, nEnd);
        if (nStart % 7 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        runs->pRuns[nStart].fetch_add(1);
        return 0;
    }

    bool EachRan(int nTimes) const
    {
        for (uint32_t k = 0; k < nSlices; ++k)
        {
            if (pRuns[k].load() != nTimes)
                return false;
        }
        return true;
    }

    uint32_t nSlices;
    std::unique_ptr<std::atomic<int>[]> pRuns;
};

TEST(ThreadWorkSlices, EverySliceRunsOnceInsideOrOutsideARegion)
{
    for (const bool bRegion : {false, true})
    {
        CTestPool pool(4, 16);
        ASSERT_TRUE(pool.Started());
        if (bRegion)
        {
            ASSERT_TRUE(pool->EnterRegion());
        }
        TSliceRuns runs(97);
        for (int nJob = 0; nJob < 50; ++nJob)
            ASSERT_EQ(1, pool->RunSlices(&TSliceRuns::Job, runs.nSlices, &runs));
        if (bRegion)
            pool->LeaveRegion();
        EXPECT_TRUE(runs.EachRan(50)) << (bRegion ? "one region" : "a region per job");
        EXPECT_GT(pool->GetSlicesRunByWorkers(), 0u);
    }
}

// Jobs of two threads at once: the second runs its slices itself, in order, and neither loses one.
TEST(ThreadWorkSlices, TwoCallersAtOnceEachRunEverySlice)
{
    CTestPool pool(3, 16);
    ASSERT_TRUE(pool.Started());
    ASSERT_TRUE(pool->EnterRegion());
    TSliceRuns first(64);
    TSliceRuns second(64);
    std::thread other(
        [&]
        {
            for (int nJob = 0; nJob < 40; ++nJob)
                pool->RunSlices(&TSliceRuns::Job, second.nSlices, &second);
        });
    for (int nJob = 0; nJob < 40; ++nJob)
        pool->RunSlices(&TSliceRuns::Job, first.nSlices, &first);
    other.join();
    pool->LeaveRegion();
    EXPECT_TRUE(first.EachRan(40));
    EXPECT_TRUE(second.EachRan(40));
}

TEST(ThreadWorkSlices, APoolThatDoesNotRunTakesTheSlicesInOrderOnTheCaller)
{
    CThreadWorkManager idle;
    std::vector<uint32_t> order;
    auto note = [](uint32_t nStart, uint32_t, void* pUser)
    {
        static_cast<std::vector<uint32_t>*>(pUser)->push_back(nStart);
        return 0;
    };
    EXPECT_EQ(1, idle.RunSlices(note, 5, &order));
    EXPECT_EQ(order, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(0, idle.RunSlices(nullptr, 5, &order));
    EXPECT_EQ(0u, idle.GetSlicesRunByWorkers());
}

// While a region is open the workers never sleep; once it closes they fall asleep again. Only one
// thread holds the region at a time.
TEST(ThreadWorkSlices, WorkersStayAwakeInAnOpenRegionAndSleepAfterwards)
{
    CTestPool pool(3, 16);
    ASSERT_TRUE(pool.Started());
    ASSERT_TRUE(threadwork_test::WaitUntil([&] { return pool->GetSleepingWorkers() == 2; }));
    ASSERT_TRUE(pool->EnterRegion());
    EXPECT_TRUE(threadwork_test::WaitUntil([&] { return pool->GetSleepingWorkers() == 0; }));
    bool bOtherEntered = true;
    std::thread([&] { bOtherEntered = pool->EnterRegion(); }).join();
    EXPECT_FALSE(bOtherEntered);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(0u, pool->GetSleepingWorkers());
    pool->LeaveRegion();
    EXPECT_TRUE(threadwork_test::WaitUntil([&] { return pool->GetSleepingWorkers() == 2; }));
}

} // namespace
