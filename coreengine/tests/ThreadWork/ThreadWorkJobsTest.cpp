#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "coreengine/tests/ThreadWork/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using threadwork_test::CGate;
using threadwork_test::COpenAndStop;
using threadwork_test::CTestPool;
using threadwork_test::WaitUntil;

namespace
{

// A job that notes where it ran.
struct TTracedJob
{
    CGate* pGate = nullptr; // held back here when set
    std::atomic<bool> bStarted{false};
    std::atomic<int> nRuns{0};
    std::thread::id ranOn;
};

int TracedJob(void* pUser)
{
    auto* job = static_cast<TTracedJob*>(pUser);
    job->bStarted.store(true);
    if (job->pGate != nullptr)
        job->pGate->Pass();
    job->ranOn = std::this_thread::get_id();
    job->nRuns.fetch_add(1);
    return 0;
}

TEST(ThreadWorkManager, FullQueueRunsTheJobOnTheCallerAndStillCompletesEveryJob)
{
    constexpr uint32_t kSlots = 128;
    CTestPool pool(2, kSlots); // one worker
    ASSERT_TRUE(pool.Started());
    CGate gate;

    // The first job holds the only worker; the rest fill every slot.
    std::vector<TTracedJob> jobs(kSlots + 1);
    std::vector<HANDLE> events;
    COpenAndStop release(gate, pool);
    jobs[0].pGate = &gate;
    for (uint32_t i = 0; i < kSlots; ++i)
    {
        events.push_back(pool->AcquireEvent());
        ASSERT_EQ(1, pool->AddWork(&TracedJob, &jobs[i], events.back()));
    }
    ASSERT_TRUE(WaitUntil([&] { return jobs[0].bStarted.load(); }));

    // No slot is free: the job is run right here rather than dropped.
    events.push_back(pool->AcquireEvent());
    ASSERT_EQ(1, pool->AddWork(&TracedJob, &jobs[kSlots], events.back()));
    EXPECT_EQ(1, jobs[kSlots].nRuns.load());
    EXPECT_EQ(std::this_thread::get_id(), jobs[kSlots].ranOn);
    EXPECT_EQ(1, IsEventSignaled(events.back()));
    EXPECT_EQ(0, IsEventSignaled(events.front()));

    gate.Open();
    ASSERT_EQ(1, pool->WaitForEvents(static_cast<uint32_t>(events.size()), events.data()));
    for (uint32_t i = 0; i < kSlots; ++i)
    {
        EXPECT_EQ(1, jobs[i].nRuns.load()) << "job " << i;
        EXPECT_NE(std::this_thread::get_id(), jobs[i].ranOn) << "job " << i;
    }
    for (HANDLE hEvent : events)
        pool->ReleaseEvent(hEvent);

    // Slots came back: the next job goes to the worker again.
    TTracedJob later;
    ASSERT_EQ(1, pool->RunAndWait(&TracedJob, &later));
    EXPECT_NE(std::this_thread::get_id(), later.ranOn);
}

TEST(ThreadWorkManager, ARecycledEventComesBackUnsignalledAndSignalledEventsStaySet)
{
    TTracedJob job;
    CTestPool pool(3, 16);
    ASSERT_TRUE(pool.Started());
    HANDLE hEvent = pool->AcquireEvent();
    ASSERT_NE(nullptr, hEvent);
    EXPECT_EQ(0, IsEventSignaled(hEvent));
    ASSERT_EQ(1, pool->AddWork(&TracedJob, &job, hEvent));
    ASSERT_EQ(1, pool->WaitForEvents(1, &hEvent));
    EXPECT_EQ(1, job.nRuns.load());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(1, IsEventSignaled(hEvent)) << "asked " << i;

    pool->ReleaseEvent(hEvent);
    HANDLE hAgain = pool->AcquireEvent();
    EXPECT_EQ(hEvent, hAgain);
    EXPECT_EQ(0, IsEventSignaled(hAgain));
    pool->ReleaseEvent(hAgain);
}

TEST(ThreadWorkManager, ALongLivedEventServesOneJobAfterAnother)
{
    std::atomic<int> runs{0};
    CTestPool pool(4, 16);
    ASSERT_TRUE(pool.Started());
    HANDLE hEvent = pool->AcquireEvent();
    ASSERT_NE(nullptr, hEvent);
    for (int frame = 1; frame <= 200; ++frame)
    {
        pool->ResetWorkEvent(hEvent);
        ASSERT_EQ(1, pool->AddWork([](void* p) { return static_cast<std::atomic<int>*>(p)->fetch_add(1); },
                                   &runs, hEvent));
        ASSERT_TRUE(WaitUntil([&] { return IsEventSignaled(hEvent) == 1; })) << "frame " << frame;
        // Set only after the job returned.
        ASSERT_EQ(frame, runs.load());
    }
    pool->SetWorkEvent(hEvent);
    EXPECT_EQ(1, IsEventSignaled(hEvent));
    pool->ReleaseEvent(hEvent);
}

TEST(ThreadWorkManager, ManyThreadsQueueAtOnceAndEveryJobRunsOnce)
{
    std::atomic<int> runs{0};
    CTestPool pool(4, 8); // few slots: some jobs find the queue full and run where they were made
    ASSERT_TRUE(pool.Started());
    constexpr int kProducers = 4;
    constexpr int kJobsEach = 500;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
    {
        producers.emplace_back(
            [&]
            {
                for (int i = 0; i < kJobsEach; ++i)
                {
                    if (i % 10 == 0)
                        pool->RunAndWait(
                            [](void* r) { return static_cast<std::atomic<int>*>(r)->fetch_add(1); }, &runs);
                    else
                        pool->AddWork([](void* r) { return static_cast<std::atomic<int>*>(r)->fetch_add(1); },
                                      &runs, nullptr);
                }
            });
    }
    for (std::thread& producer : producers)
        producer.join();
    EXPECT_TRUE(WaitUntil([&] { return runs.load() == kProducers * kJobsEach; })) << runs.load();
}

int TracedRangeJob(uint32_t, uint32_t, void* pUser)
{
    return TracedJob(pUser);
}

// A started job that no worker took (the only one is held) runs on the thread that finishes it; one a
// worker took is waited for, not run twice. Without a running pool nothing is started.
TEST(ThreadWorkManager, AStartedJobRunsOnceOnTheFinisherWhenNoWorkerTookIt)
{
    CTestPool pool(2, 16); // one worker
    ASSERT_TRUE(pool.Started());
    CGate gate;
    TTracedJob holder;
    TTracedJob waiting;
    // Declared after the jobs, so a failing test opens the gate and stops the worker before they go.
    COpenAndStop release(gate, pool);
    holder.pGate = &gate;
    ASSERT_EQ(1, pool->AddWork(&TracedJob, &holder, nullptr));
    ASSERT_TRUE(WaitUntil([&] { return holder.bStarted.load(); }));

    CShareCountdown* pJob = pool->StartJob(&TracedRangeJob, &waiting);
    ASSERT_NE(nullptr, pJob);
    EXPECT_EQ(0, waiting.nRuns.load());
    pool->FinishJob(pJob);
    EXPECT_EQ(1, waiting.nRuns.load());
    EXPECT_EQ(std::this_thread::get_id(), waiting.ranOn);

    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return holder.nRuns.load() == 1; }));
    for (int round = 0; round < 200; ++round)
    {
        TTracedJob job;
        pool->FinishJob(pool->StartJob(&TracedRangeJob, &job));
        ASSERT_EQ(1, job.nRuns.load()) << "round " << round;
    }

    CThreadWorkManager stopped;
    TTracedJob never;
    EXPECT_EQ(nullptr, stopped.StartJob(&TracedRangeJob, &never));
    stopped.FinishJob(nullptr);
    EXPECT_EQ(0, never.nRuns.load());
}

} // namespace
