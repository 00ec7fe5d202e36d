// Stage lists: every block of every stage runs exactly once, and no block of a stage starts before
// every block of the stage before it has finished, whatever the number of workers and whether the
// caller holds a region across its lists.
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "coreengine/tests/ThreadWork/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using threadwork_test::CTestPool;

namespace
{

// One stage of the test lists: its blocks count their runs and check the stage before them.
struct TCountedStage
{
    TCountedStage* pBefore = nullptr;
    uint32_t nBlocks = 0;
    std::unique_ptr<std::atomic<int>[]> pRuns;
    std::atomic<uint32_t> nFinished{0};
    std::atomic<int> nEarlyStarts{0};

    static int Block(uint32_t nBlock, uint32_t, void* pUser)
    {
        auto& stage = *static_cast<TCountedStage*>(pUser);
        if (stage.pBefore && stage.pBefore->nFinished.load() != stage.pBefore->nBlocks)
            stage.nEarlyStarts.fetch_add(1);
        // Some blocks of the small stages take a while, so that the workers come in and blocks overlap.
        if (stage.nBlocks < 100 && nBlock % 3 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(30));
        stage.pRuns[nBlock].fetch_add(1);
        stage.nFinished.fetch_add(1);
        return 0;
    }
};

// Block counts of the list's stages: empty stages are skipped, single blocks, many small blocks. The
// first list also has a stage with more blocks than the region word counts, which runs them in groups.
const uint32_t kBlockCounts[] = {5, 0, 1, 64, 3, 2};
constexpr uint32_t kGroupedBlocks = CStageRegion::kMaxRegionBlocks + 300;

// Runs a list of stages of the given block counts and checks every stage.
void RunList(CThreadWorkManager& pool, const std::vector<uint32_t>& blockCounts, const std::string& what)
{
    std::vector<std::unique_ptr<TCountedStage>> counted;
    std::vector<TWorkStage> stages;
    TCountedStage* pBefore = nullptr;
    for (uint32_t nBlocks : blockCounts)
    {
        auto& stage = *counted.emplace_back(std::make_unique<TCountedStage>());
        stage.nBlocks = nBlocks;
        stage.pRuns = std::make_unique<std::atomic<int>[]>(nBlocks);
        // An empty stage is no barrier to check.
        stage.pBefore = nBlocks > 0 ? pBefore : nullptr;
        stages.push_back({&TCountedStage::Block, &stage, nBlocks});
        pBefore = nBlocks > 0 ? &stage : pBefore;
    }
    pool.RunStages(stages.data(), static_cast<uint32_t>(stages.size()));
    for (const auto& pStage : counted)
    {
        ASSERT_EQ(pStage->nFinished.load(), pStage->nBlocks) << what;
        EXPECT_EQ(pStage->nEarlyStarts.load(), 0) << what << ": a block began before its stage";
        for (uint32_t k = 0; k < pStage->nBlocks; ++k)
            ASSERT_EQ(pStage->pRuns[k].load(), 1) << what << ", block " << k;
    }
}

// Runs the list nLists times and checks every stage.
void RunLists(CThreadWorkManager& pool, int nLists, const std::string& what)
{
    for (int nList = 0; nList < nLists; ++nList)
    {
        std::vector<uint32_t> blockCounts(std::begin(kBlockCounts), std::end(kBlockCounts));
        if (nList == 0)
            blockCounts.insert(blockCounts.begin() + 3, kGroupedBlocks);
        RunList(pool, blockCounts, what);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(ThreadWorkStages, EveryBlockRunsOnceAndStagesNeverOverlap)
{
    for (const uint32_t nWorkers : {1u, 2u, 3u, 7u})
    {
        for (const bool bHeld : {false, true})
        {
            CTestPool pool(nWorkers + 1, 16);
            ASSERT_TRUE(pool.Started());
            const std::string what =
                std::to_string(nWorkers) + (bHeld ? " workers, one region" : " workers, a region per list");
            if (bHeld)
            {
                ASSERT_TRUE(pool->EnterRegion());
            }
            RunLists(*pool, 20, what);
            if (bHeld)
                pool->LeaveRegion();
            EXPECT_GT(pool->GetSlicesRunByWorkers(), 0u) << what;
        }
    }
}

// Stages of fewer blocks than threads leave some threads' shares empty, in every pattern the block
// counts from none to a few per thread make; with more threads than processors some are held up
// between seeing a stage and taking its blocks while the others finish it and the next ones. Every
// stage still runs once, after the one before it, and the list ends only after its last.
TEST(ThreadWorkStages, TinyStagesOnManyThreadsRunOnceAndInOrder)
{
    for (const uint32_t nWorkers : {2u, 4u, 5u, 15u})
    {
        CTestPool pool(nWorkers + 1, 16);
        ASSERT_TRUE(pool.Started());
        ASSERT_TRUE(pool->EnterRegion());
        const uint32_t nKinds = 2 * (nWorkers + 1) + 2;
        for (uint32_t nList = 0; nList < 40; ++nList)
        {
            // Every block count once per list, in a different order each time.
            std::vector<uint32_t> blockCounts;
            for (uint32_t i = 0; i < nKinds; ++i)
                blockCounts.push_back((i * 5 + nList) % nKinds);
            RunList(*pool, blockCounts, std::to_string(nWorkers) + " workers, list " + std::to_string(nList));
            if (HasFatalFailure())
                break;
        }
        pool->LeaveRegion();
    }
}

// Each thread of a region begins with its own share of every stage's blocks; shares of workers that
// are busy elsewhere (here every worker, held in a job) are taken by whoever is in the region, so the
// holder alone still runs every block of every stage once, in order.
TEST(ThreadWorkStages, TheHolderRunsTheSharesOfWorkersBusyElsewhere)
{
    constexpr uint32_t kWorkers = 3;
    CTestPool pool(kWorkers + 1, 16);
    ASSERT_TRUE(pool.Started());
    threadwork_test::CGate gate;
    struct TBusy
    {
        threadwork_test::CGate* pGate;
        std::atomic<uint32_t> nIn{0};
        static int Run(void* pUser)
        {
            auto& busy = *static_cast<TBusy*>(pUser);
            busy.nIn.fetch_add(1);
            return busy.pGate->Pass() ? 0 : 1;
        }
    };
    TBusy busy{&gate};
    for (uint32_t i = 0; i < kWorkers; ++i)
        ASSERT_EQ(1, pool->AddWork(&TBusy::Run, &busy, nullptr));
    ASSERT_TRUE(threadwork_test::WaitUntil([&] { return busy.nIn.load() == kWorkers; }));
    const uint64_t nByWorkers = pool->GetSlicesRunByWorkers();
    RunLists(*pool, 3, "every worker busy");
    EXPECT_EQ(nByWorkers, pool->GetSlicesRunByWorkers());
    // Alone, the holder runs its own share from its start, then the shares before its own (the last
    // one first, as shares wrap round) each from its end: a helper takes the blocks beside its own
    // share first, and the same ones whenever that share runs late.
    struct TSequence
    {
        std::vector<uint32_t> blocks;
        static int Block(uint32_t nBlock, uint32_t, void* pUser)
        {
            static_cast<TSequence*>(pUser)->blocks.push_back(nBlock);
            return 0;
        }
    };
    TSequence sequence;
    const TWorkStage stage{&TSequence::Block, &sequence, 12};
    pool->RunStages(&stage, 1);
    const std::vector<uint32_t> expected = {0, 1, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3};
    EXPECT_EQ(sequence.blocks, expected);
    gate.Open();
}

// A job started while the holder keeps the region open runs on a worker of the region in the holder's
// serial stretch, before the region closes and before anyone finishes it; stages run after it still run
// every block once. The holder here never takes the job itself: it only waits for it to have run.
TEST(ThreadWorkStages, AJobStartedInsideARegionRunsOnAWorkerBetweenStages)
{
    for (const uint32_t nWorkers : {1u, 3u})
    {
        CTestPool pool(nWorkers + 1, 16);
        ASSERT_TRUE(pool.Started());
        const std::string what = std::to_string(nWorkers) + " workers";
        ASSERT_TRUE(pool->EnterRegion());
        RunLists(*pool, 1, what);
        struct TJob
        {
            std::atomic<int> nRuns{0};
            std::atomic<bool> bOnHolder{false};
            std::thread::id holder;
            static int Run(uint32_t, uint32_t, void* pUser)
            {
                auto& job = *static_cast<TJob*>(pUser);
                job.bOnHolder.store(std::this_thread::get_id() == job.holder);
                job.nRuns.fetch_add(1);
                return 0;
            }
        };
        for (int round = 0; round < 20; ++round)
        {
            TJob job;
            job.holder = std::this_thread::get_id();
            CShareCountdown* pJob = pool->StartJob(&TJob::Run, &job);
            ASSERT_NE(nullptr, pJob) << what;
            ASSERT_TRUE(threadwork_test::WaitUntil([&] { return job.nRuns.load() == 1; }))
                << what << ", round " << round << ": the job waited for the region to close";
            pool->FinishJob(pJob);
            EXPECT_EQ(1, job.nRuns.load()) << what;
            EXPECT_FALSE(job.bOnHolder.load()) << what;
            RunLists(*pool, 1, what);
        }
        pool->LeaveRegion();
    }
}

// A job started while the only worker holds a block of the holder's stage, and that block waits for
// the job: the holder, out of blocks, runs it meanwhile instead of waiting for the worker (which
// never comes back without it). A plain job queued there is left to the workers.
TEST(ThreadWorkStages, AHolderWaitingForAWorkersBlockRunsAStartedJobMeanwhile)
{
    CTestPool pool(2, 16); // one worker
    ASSERT_TRUE(pool.Started());
    struct TList
    {
        CThreadWorkManager* pPool = nullptr;
        std::thread::id holder;
        std::atomic<bool> bWorkerIn{false};
        std::atomic<bool> bQueued{false};
        std::atomic<int> nJobRuns{0};
        std::atomic<bool> bJobOnHolder{false};
        std::atomic<bool> bWorkerSawJob{false};
        static int Job(uint32_t, uint32_t, void* pUser)
        {
            auto& list = *static_cast<TList*>(pUser);
            list.bJobOnHolder.store(std::this_thread::get_id() == list.holder);
            list.nJobRuns.fetch_add(1);
            return 0;
        }
        static int Block(uint32_t, uint32_t, void* pUser)
        {
            auto& list = *static_cast<TList*>(pUser);
            if (std::this_thread::get_id() == list.holder)
                return threadwork_test::WaitUntil([&] { return list.bQueued.load(); }) ? 0 : 1;
            list.bWorkerIn.store(true);
            CShareCountdown* pJob = list.pPool->StartJob(&Job, &list);
            list.bQueued.store(true);
            list.bWorkerSawJob.store(threadwork_test::WaitUntil([&] { return list.nJobRuns.load() == 1; }));
            list.pPool->FinishJob(pJob);
            return 0;
        }
    };
    for (int round = 0; round < 10; ++round)
    {
        TList list;
        list.pPool = &*pool;
        list.holder = std::this_thread::get_id();
        const TWorkStage stage{&TList::Block, &list, 2};
        pool->RunStages(&stage, 1);
        // The holder's own block waits for the job to be queued, so the worker always holds the other.
        ASSERT_TRUE(list.bWorkerIn.load()) << "round " << round;
        EXPECT_TRUE(list.bWorkerSawJob.load()) << "round " << round;
        EXPECT_EQ(1, list.nJobRuns.load()) << "round " << round;
        EXPECT_TRUE(list.bJobOnHolder.load()) << "round " << round;
    }
}

// A pool that does not run takes every block on the caller, stage by stage, in order.
TEST(ThreadWorkStages, APoolThatDoesNotRunRunsTheListInOrderOnTheCaller)
{
    CThreadWorkManager idle;
    EXPECT_FALSE(idle.EnterRegion());
    std::vector<std::pair<int, uint32_t>> order;
    struct TNote
    {
        int nStage;
        std::vector<std::pair<int, uint32_t>>* pOrder;
        static int Block(uint32_t nBlock, uint32_t, void* pUser)
        {
            auto* note = static_cast<TNote*>(pUser);
            note->pOrder->push_back({note->nStage, nBlock});
            return 0;
        }
    };
    TNote first{0, &order};
    TNote second{1, &order};
    const TWorkStage stages[] = {{&TNote::Block, &first, 2}, {&TNote::Block, &second, 3}};
    idle.RunStages(stages, 2);
    EXPECT_EQ(order, (std::vector<std::pair<int, uint32_t>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}}));
    RunLists(idle, 1, "no pool");
}

} // namespace
