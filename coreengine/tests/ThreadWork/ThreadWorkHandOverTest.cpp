// How jobs reach workers that poll for a moment after their last job and then sleep.
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "coreengine/tests/ThreadWork/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

using threadwork_test::CTestPool;
using threadwork_test::WaitUntil;

namespace
{

using namespace std::chrono_literals;

// Counts visits of each index of one parallel-for.
struct TVisits
{
    explicit TVisits(uint32_t n) : nTotal(n), pCounts(std::make_unique<std::atomic<int>[]>(n)) {}

    static int Job(uint32_t nStart, uint32_t nEnd, void* pUser)
    {
        auto* visits = static_cast<TVisits*>(pUser);
        for (uint32_t i = nStart; i < nEnd; ++i)
            visits->pCounts[i].fetch_add(1);
        return 0;
    }

    bool EachOnce() const
    {
        for (uint32_t i = 0; i < nTotal; ++i)
        {
            if (pCounts[i].load() != 1)
                return false;
        }
        return true;
    }

    uint32_t nTotal;
    std::unique_ptr<std::atomic<int>[]> pCounts;
};

int NoteWorker(void* pUser)
{
    static_cast<std::atomic<std::thread::id>*>(pUser)->store(std::this_thread::get_id());
    return 0;
}

// Busy until the gap has passed; sleeping would round the short gaps up to the timer's slack.
void Pause(std::chrono::microseconds gap)
{
    const auto until = std::chrono::steady_clock::now() + gap;
    while (std::chrono::steady_clock::now() < until)
    {
    }
}

// Gaps between jobs: none (workers still busy), short and around the end of the workers' poll, and
// long enough for them to sleep.
class HandOverGap : public testing::TestWithParam<std::chrono::microseconds>
{
};

TEST_P(HandOverGap, JobsQueuedWhileWorkersPollOrSleepAreNeverLost)
{
    CTestPool pool(4, 16);
    ASSERT_TRUE(pool.Started());
    for (int round = 0; round < 40; ++round)
    {
        Pause(GetParam());
        TVisits visits(700);
        ASSERT_EQ(1, pool->ParallelForWait(&TVisits::Job, visits.nTotal, &visits)) << "round " << round;
        ASSERT_TRUE(visits.EachOnce()) << "round " << round;

        Pause(GetParam());
        std::atomic<std::thread::id> ranOn;
        ASSERT_EQ(1, pool->RunAndWait(&NoteWorker, &ranOn)) << "round " << round;
        ASSERT_NE(std::this_thread::get_id(), ranOn.load()) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(ThreadWorkManager, HandOverGap,
                         testing::Values(0us, 20us, 90us, 110us, 300us, 3000us),
                         [](const testing::TestParamInfo<std::chrono::microseconds>& tested)
                         { return "Gap" + std::to_string(tested.param.count()) + "us"; });

TEST(ThreadWorkManager, AnIdlePoolPutsEveryWorkerToSleep)
{
    CTestPool pool(4, 16);
    ASSERT_TRUE(pool.Started());
    EXPECT_TRUE(WaitUntil([&] { return pool->GetSleepingWorkers() == 3; }));
    TVisits visits(300);
    ASSERT_EQ(1, pool->ParallelForWait(&TVisits::Job, visits.nTotal, &visits));
    EXPECT_TRUE(visits.EachOnce());
    EXPECT_TRUE(WaitUntil([&] { return pool->GetSleepingWorkers() == 3; }))
        << pool->GetSleepingWorkers() << " asleep";
}

// Shut-down reaches workers whether they still run, poll or already sleep, and a restarted pool
// starts with no signal left over from the last one.
TEST_P(HandOverGap, StopAndRestartReachEveryWorker)
{
    CTestPool pool(4, 16);
    ASSERT_TRUE(pool.Started());
    for (int round = 0; round < 10; ++round)
    {
        TVisits visits(500);
        ASSERT_EQ(1, pool->ParallelForAsync(&TVisits::Job, visits.nTotal, &visits));
        Pause(GetParam());
        pool->StopThreads();
        ASSERT_TRUE(visits.EachOnce()) << "round " << round;
        ASSERT_EQ(1, pool->Initialize(16)) << "round " << round;
        EXPECT_TRUE(WaitUntil([&] { return pool->GetSleepingWorkers() == 3; })) << "round " << round;
    }
}

} // namespace
