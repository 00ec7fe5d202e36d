/*
 * Takes a CThreadWorkManager through its life: start with a planned number of workers, refusal of
 * work while stopped, restart, shut-down with jobs still queued, logging, and the routine run on
 * each new worker. CTestPool starts the pool and shuts it down at the end of its scope. Jobs
 * report through atomics or through the file's vectors, which are filled under a mutex. The tests
 * read those vectors without the lock, so they must stop the pool first.
 */
#include "coreengine/Diagnostics/DebugLogFile.h"
#include "coreengine/ThreadWork/FloatingPointMode.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "coreengine/tests/ThreadWork/ThreadTestSupport.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <xmmintrin.h>

using threadwork_test::CGate;
using threadwork_test::COpenAndStop;
using threadwork_test::CTestPool;
using threadwork_test::WaitUntil;

namespace
{

int CountJob(void* pUser)
{
    static_cast<std::atomic<int>*>(pUser)->fetch_add(1);
    return 0;
}

struct TWorkerCountCase
{
    uint32_t nProcessors;
    uint32_t nExpectedWorkers;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the case in messages, in
// place of a dump of the struct's bytes.
void PrintTo(const TWorkerCountCase& count, std::ostream* out)
{
    *out << count.nProcessors << " processors";
}

class WorkerCount : public testing::TestWithParam<TWorkerCountCase>
{
};

TEST_P(WorkerCount, LeavesOneProcessorToTheMainThreadButNeverGoesBelowOne)
{
    CTestPool pool(GetParam().nProcessors, 128);
    ASSERT_TRUE(pool.Started());
    EXPECT_TRUE(pool->IsRunning());
    EXPECT_EQ(GetParam().nExpectedWorkers, pool->GetNumThreads());

    // The pool does work.
    std::atomic<int> calls{0};
    // RunAndWait returns after the job has run, so the counter can be read at once and may live on
    // this stack frame.
    EXPECT_EQ(1, pool->RunAndWait(&CountJob, &calls));
    EXPECT_EQ(1, calls.load());
}

INSTANTIATE_TEST_SUITE_P(ThreadWorkManager, WorkerCount,
                         testing::Values(TWorkerCountCase{1, 1}, TWorkerCountCase{2, 1},
                                         TWorkerCountCase{8, 7}),
                         [](const testing::TestParamInfo<TWorkerCountCase>& tested)
                         { return "Processors" + std::to_string(tested.param.nProcessors); });

TEST(ThreadWorkManager, RefusesWorkWhileNotRunning)
{
    CThreadWorkManager pool;
    std::atomic<int> calls{0};
    // Manual-reset and unsignalled: had a refused call set it, it would still be set at the check
    // below.
    HANDLE hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_FALSE(pool.IsRunning());
    EXPECT_EQ(0, pool.AddWork(&CountJob, &calls, hEvent));
    EXPECT_EQ(0, pool.RunAndWait(&CountJob, &calls));
    EXPECT_EQ(0, pool.ParallelForWait([](uint32_t, uint32_t, void*) { return 0; }, 100, nullptr));
    EXPECT_EQ(nullptr, pool.AcquireEvent());
    // The event is never set, so a stopped pool has to return 0 here instead of waiting.
    EXPECT_EQ(0, pool.WaitForEvents(1, &hEvent));
    EXPECT_EQ(0, calls.load());
    EXPECT_EQ(0, IsEventSignaled(hEvent));
    CloseHandle(hEvent);
    pool.StopThreads(); // nothing to stop
}

TEST(ThreadWorkManager, RefusesANullJob)
{
    CTestPool pool(2, 8);
    ASSERT_TRUE(pool.Started());
    EXPECT_EQ(0, pool->AddWork(nullptr, nullptr, nullptr));
    EXPECT_EQ(0, pool->RunAndWait(nullptr, nullptr));
    EXPECT_EQ(0, pool->ParallelForWait(nullptr, 10, nullptr));
}

TEST(ThreadWorkManager, InitializeAgainRestartsThePool)
{
    CTestPool pool(3, 8);
    ASSERT_TRUE(pool.Started());
    // The new count takes effect with the next Initialize: the pool goes from two workers to four,
    // with no StopThreads call in between.
    pool->OverrideProcessorCount(5);
    ASSERT_EQ(1, pool->Initialize(8));
    EXPECT_EQ(4u, pool->GetNumThreads());
    std::atomic<int> calls{0};
    EXPECT_EQ(1, pool->RunAndWait(&CountJob, &calls));
    pool->StopThreads();
    EXPECT_FALSE(pool->IsRunning());
    EXPECT_EQ(0u, pool->GetNumThreads());
    EXPECT_EQ(1, calls.load());
}

// A job held back by a gate, counting itself when it finally runs.
struct TGatedJob
{
    // Must be set before the job is queued, as GatedJob uses it without a null check.
    CGate* pGate;
    std::atomic<bool> bStarted{false};
    std::atomic<int> nRuns{0};
};

int GatedJob(void* pUser)
{
    auto* job = static_cast<TGatedJob*>(pUser);
    job->bStarted.store(true);
    // The result is ignored: if the gate stays shut past the patience, the job goes on and counts
    // itself anyway.
    job->pGate->Pass();
    job->nRuns.fetch_add(1);
    return 0;
}

TEST(ThreadWorkManager, StopThreadsStillRunsQueuedJobsAndSetsTheirEvents)
{
    CTestPool pool(2, 16); // one worker
    ASSERT_TRUE(pool.Started());
    CGate gate;
    TGatedJob blocker{&gate};
    std::vector<HANDLE> events;
    events.push_back(pool->AcquireEvent());
    ASSERT_EQ(1, pool->AddWork(&GatedJob, &blocker, events.back()));

    std::atomic<int> queuedRuns{0};
    // Declared after blocker and queuedRuns, so it is destroyed before them and the worker is
    // stopped while the jobs' data still exists.
    COpenAndStop release(gate, pool);
    for (int i = 0; i < 5; ++i)
    {
        events.push_back(pool->AcquireEvent());
        ASSERT_EQ(1, pool->AddWork(&CountJob, &queuedRuns, events.back()));
    }
    // Without this wait the shut-down could begin before the worker has taken the first job, and
    // the case of a busy worker would go untested.
    ASSERT_TRUE(WaitUntil([&] { return blocker.bStarted.load(); }));

    // The worker is stuck behind the gate with five jobs waiting when shut-down begins.
    std::thread opener(
        [&]
        {
            // The gate has to be opened from another thread, because this one is inside
            // StopThreads while the worker is held. The delay gives the shut-down time to begin
            // first.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            gate.Open();
        });
    pool->StopThreads();
    opener.join();

    EXPECT_EQ(1, blocker.nRuns.load());
    EXPECT_EQ(5, queuedRuns.load());
    for (HANDLE hEvent : events)
    {
        EXPECT_EQ(1, IsEventSignaled(hEvent));
        pool->ReleaseEvent(hEvent); // the pool has stopped: this closes the event
    }
}

// Collects the handles from the log lines of one kind, "Starting" or "Destroying", given in
// `what`. Workers log in no fixed order, so the list is sorted to let two of them be compared
// directly.
std::vector<std::string> HandlesLogged(const std::string& log, const std::string& what)
{
    const std::regex line("CThreadWorkManager::ThreadWorkerFunc: " + what + " thread (0x[0-9A-F]{8})");
    std::vector<std::string> handles;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        handles.push_back((*it)[1]);
    std::sort(handles.begin(), handles.end());
    return handles;
}

TEST(ThreadWorkManager, LogsEveryWorkerFromStartToShutdown)
{
    testkit::TempDir dir;
    std::string log;
    {
        testkit::ScopedWorkingDir inDir(dir.Path());
        RestartDebugLogFile();
        {
            // The pool's whole life lies between the two RestartDebugLogFile calls, so its start
            // and shut-down lines both belong to the log read below.
            CTestPool pool(4, 128);
            ASSERT_TRUE(pool.Started());
            pool->StopThreads();
        }
        RestartDebugLogFile();
        log = testkit::ReadWholeFile(dir.Path() / "debug.txt");
    }

    // Four processors less the one left to the main thread make three workers.
    EXPECT_NE(std::string::npos, log.find(": CThreadWorkManager::Initialize: Using 3 hardware threads.\n"));
    EXPECT_NE(std::string::npos, log.find(": CThreadWorkManager::Initialize: Created 3 threads\n"));
    const std::vector<std::string> started = HandlesLogged(log, "Starting");
    const std::vector<std::string> destroyed = HandlesLogged(log, "Destroying");
    EXPECT_EQ(3u, started.size());
    // The set drops duplicates, so a size of three means that each worker logged a handle of its
    // own.
    EXPECT_EQ(3u, std::set<std::string>(started.begin(), started.end()).size());
    EXPECT_EQ(started, destroyed);
}

// What the start routine saw on each worker.
struct TStartRecord
{
    std::thread::id thread;
    HANDLE hOwnHandle;
    unsigned nMxcsr;
};

// Workers start side by side and each appends its record, so the vector needs the lock.
std::mutex gStartLock;
std::vector<TStartRecord> gStartRecords;

void RecordingStartRoutine(HANDLE* pThreadSlot)
{
    // The mode is set before the record is made, so the stored MXCSR word shows the outcome of the
    // set-up. The slot is expected to hold the worker's own handle by now.
    SetThreadFloatingPoint(pThreadSlot);
    std::lock_guard<std::mutex> lock(gStartLock);
    gStartRecords.push_back({std::this_thread::get_id(), *pThreadSlot, _mm_getcsr()});
}

std::mutex gJobModeLock;
std::vector<unsigned> gJobModes;

// The caller's own share lingers, so that the workers wake and take theirs before the caller is free
// to run them itself.
int RecordModeOnWorkers(uint32_t nStart, uint32_t, void* pUser)
{
    // pUser points at the caller's thread id. The caller's mode is not recorded, since the start
    // routine runs on the workers only.
    if (std::this_thread::get_id() != *static_cast<std::thread::id*>(pUser))
    {
        std::lock_guard<std::mutex> lock(gJobModeLock);
        gJobModes.push_back(_mm_getcsr());
    }
    else if (nStart == 0)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 0;
}

bool HasGameMode(unsigned mxcsr)
{
    // Both rounding bits clear means round to nearest; the two other flags must be set.
    return (mxcsr & kMxcsrRoundingMask) == 0 && (mxcsr & kMxcsrFlushToZero) != 0 &&
           (mxcsr & kMxcsrDenormalsAreZero) != 0;
}

class ThreadStartRoutine : public testing::Test
{
protected:
    void SetUp() override
    {
        // The vectors outlive a single test, so they are emptied before a pool can add to them.
        gStartRecords.clear();
        gJobModes.clear();
        // The callback is static, not part of one pool: it must be in place before the pool
        // starts, and TearDown removes it so that pools of later tests do not record here.
        CThreadWorkManager::SetThreadInitCallback(&RecordingStartRoutine);
    }
    void TearDown() override { CThreadWorkManager::SetThreadInitCallback(nullptr); }
};

TEST_F(ThreadStartRoutine, RunsOnceOnEachWorkerAndPutsItIntoTheGameFloatingPointMode)
{
    const std::thread::id caller = std::this_thread::get_id();
    {
        CTestPool pool(5, 128);
        ASSERT_TRUE(pool.Started());
        // In a single round the caller might run every share itself; twenty rounds make it very
        // likely that workers record their mode too.
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(
                1, pool->ParallelForWait(&RecordModeOnWorkers, 400, const_cast<std::thread::id*>(&caller)));
        // From here on no worker is left to write to the vectors, which are read below without
        // their locks.
        pool->StopThreads();
    }

    // Five processors give four workers, and each must have run the routine exactly once.
    ASSERT_EQ(4u, gStartRecords.size());
    std::set<std::thread::id> threads;
    std::set<HANDLE> handles;
    for (const TStartRecord& record : gStartRecords)
    {
        threads.insert(record.thread);
        handles.insert(record.hOwnHandle);
        EXPECT_NE(caller, record.thread);
        EXPECT_NE(nullptr, record.hOwnHandle);
        EXPECT_TRUE(HasGameMode(record.nMxcsr)) << std::hex << record.nMxcsr;
    }
    EXPECT_EQ(4u, threads.size());
    EXPECT_EQ(4u, handles.size());
    // With nothing recorded the loop below would pass without checking a single worker.
    ASSERT_FALSE(gJobModes.empty());
    for (unsigned mxcsr : gJobModes)
        EXPECT_TRUE(HasGameMode(mxcsr)) << std::hex << mxcsr;
}

} // namespace
