/*
 * Checks how the pool cuts an index range into shares, and that each index is visited exactly once
 * whether or not the caller waits for the result. Tests pass a recorder as the user pointer of a
 * range job; the pool's threads write calls and visits into it, and the test reads them back once
 * the work is done. Expected ranges are computed by hand or by a small helper and compared with
 * the sorted record. Further tests hold workers and slots behind a gate to see which shares fall
 * back to the caller. Blocked jobs have to be let go before their events are waited for.
 */
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "coreengine/tests/ThreadWork/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using threadwork_test::CGate;
using threadwork_test::COpenAndStop;
using threadwork_test::CTestPool;
using threadwork_test::WaitUntil;

namespace
{

using TRange = std::pair<uint32_t, uint32_t>;

// Records every call of a range job: the range, the thread, and how often each index was visited.
class CRangeRecorder
{
public:
    explicit CRangeRecorder(uint32_t nTotal)
        : m_nTotal(nTotal), m_pVisits(std::make_unique<std::atomic<int>[]>(nTotal))
    {
    }

    // Matches the pool's range callback, which carries the recorder as an untyped pointer, so the
    // caller must pass a CRangeRecorder that outlives the run.
    static int Job(uint32_t nStart, uint32_t nEnd, void* pUser)
    {
        static_cast<CRangeRecorder*>(pUser)->Record(nStart, nEnd);
        return 0;
    }

    std::vector<TRange> SortedRanges()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        std::vector<TRange> ranges;
        for (const TCall& call : m_Calls)
            ranges.push_back(call.range);
        // Shares finish in whatever order the threads get to them; sorting by start, then end,
        // makes the result comparable with a fixed list.
        std::sort(ranges.begin(), ranges.end());
        return ranges;
    }

    // The result is ordered by range start, not by the time of the call, so its front is the
    // lowest range the thread ran and says nothing about which it ran first.
    std::vector<TRange> RangesRunOn(std::thread::id thread)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        std::vector<TRange> ranges;
        for (const TCall& call : m_Calls)
        {
            if (call.thread == thread)
                ranges.push_back(call.range);
        }
        std::sort(ranges.begin(), ranges.end());
        return ranges;
    }

    // Indices visited other than exactly once.
    std::vector<uint32_t> IndicesNotVisitedOnce() const
    {
        // Reads the counters without the lock, so the answer is final only once no share is
        // running. Skipped and repeated indices are both reported.
        std::vector<uint32_t> wrong;
        for (uint32_t i = 0; i < m_nTotal; ++i)
        {
            if (m_pVisits[i].load() != 1)
                wrong.push_back(i);
        }
        return wrong;
    }

    uint32_t Visited() const { return m_nVisited.load(); }

private:
    struct TCall
    {
        TRange range;
        std::thread::id thread;
    };

    // Runs on several threads at once: the lock guards the call list, while the visit counters are
    // atomic and need none.
    void Record(uint32_t nStart, uint32_t nEnd)
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Calls.push_back({{nStart, nEnd}, std::this_thread::get_id()});
        }
        // The second bound keeps a range that is too long from writing past the counters. Such a
        // range still adds its full length to the visited sum below.
        for (uint32_t i = nStart; i < nEnd && i < m_nTotal; ++i)
            m_pVisits[i].fetch_add(1);
        // Added last, so once the sum has reached the total by proper ranges, their visits are
        // already counted. An empty range adds 0 and cannot be noticed this way.
        m_nVisited.fetch_add(nEnd - nStart);
    }

    uint32_t m_nTotal;
    std::unique_ptr<std::atomic<int>[]> m_pVisits;
    std::atomic<uint32_t> m_nVisited{0};
    std::mutex m_Lock;
    std::vector<TCall> m_Calls;
};

// Builds the expected split: nShares ranges of nSize from nFirst on, the last stretched to nTotal.
// With (0, 142, 7, 1000) the last share starts at 6 * 142 = 852 and ends at 1000, so it holds 148
// indices instead of 142.
std::vector<TRange> EvenShares(uint32_t nFirst, uint32_t nSize, uint32_t nShares, uint32_t nTotal)
{
    std::vector<TRange> shares;
    for (uint32_t i = 0; i < nShares; ++i)
    {
        const uint32_t nStart = nFirst + i * nSize;
        shares.emplace_back(nStart, i + 1 == nShares ? nTotal : nStart + nSize);
    }
    return shares;
}

TEST(ParallelForWait, TheCallerTakesTheFirstShareAndTheLastShareTakesTheRemainder)
{
    CTestPool pool(8, 128); // seven workers: eight shares of 1000 / 8 = 125
    ASSERT_TRUE(pool.Started());
    CRangeRecorder recorder(1000);
    ASSERT_EQ(1, pool->ParallelForWait(&CRangeRecorder::Job, 1000, &recorder));

    std::vector<TRange> expected = EvenShares(125, 125, 7, 1000);
    // The caller's own share comes before the seven that start at 125.
    expected.insert(expected.begin(), TRange{0, 125});
    EXPECT_EQ(expected, recorder.SortedRanges());
    // Shares no worker has taken yet may run on the caller too, after its own.
    const std::vector<TRange> onCaller = recorder.RangesRunOn(std::this_thread::get_id());
    ASSERT_FALSE(onCaller.empty());
    EXPECT_EQ(TRange(0, 125), onCaller.front());
    EXPECT_TRUE(recorder.IndicesNotVisitedOnce().empty());
}

TEST(ParallelForWait, TheRemainderOfAnUnevenSplitGoesToTheLastWorker)
{
    CTestPool pool(4, 128); // three workers: 1001 / 4 = 250
    ASSERT_TRUE(pool.Started());
    CRangeRecorder recorder(1001);
    ASSERT_EQ(1, pool->ParallelForWait(&CRangeRecorder::Job, 1001, &recorder));
    // The last share holds 251 indices, one more than the others.
    const std::vector<TRange> expected{{0, 250}, {250, 500}, {500, 750}, {750, 1001}};
    EXPECT_EQ(expected, recorder.SortedRanges());
}

TEST(ParallelForAsync, SplitsTheWholeRangeOverTheWorkers)
{
    // Declared before the pool and so destroyed after it: if an assertion returns early, shares
    // still under way have a live recorder to write to.
    CRangeRecorder recorder(1000);
    CTestPool pool(8, 128); // seven shares of 1000 / 7 = 142
    ASSERT_TRUE(pool.Started());
    ASSERT_EQ(1, pool->ParallelForAsync(&CRangeRecorder::Job, 1000, &recorder));
    // The call may return before the shares have run, so the test polls the recorder for
    // completion.
    ASSERT_TRUE(WaitUntil([&] { return recorder.Visited() == 1000; }));
    pool->StopThreads();
    EXPECT_EQ(EvenShares(0, 142, 7, 1000), recorder.SortedRanges());
    EXPECT_TRUE(recorder.IndicesNotVisitedOnce().empty());
}

// Totals smaller than the number of shares leave some shares empty. Each index must still be
// visited once, always through the range call (a plain-job call would pass the wrong arguments).
class SmallTotal : public testing::TestWithParam<uint32_t>
{
};

TEST_P(SmallTotal, VisitsEveryIndexOnceThroughTheRangeCall)
{
    const uint32_t nTotal = GetParam();
    CRangeRecorder waited(nTotal);
    CRangeRecorder async(nTotal);
    CTestPool pool(8, 128);
    ASSERT_TRUE(pool.Started());
    ASSERT_EQ(1, pool->ParallelForWait(&CRangeRecorder::Job, nTotal, &waited));
    EXPECT_TRUE(waited.IndicesNotVisitedOnce().empty());

    ASSERT_EQ(1, pool->ParallelForAsync(&CRangeRecorder::Job, nTotal, &async));
    // For a total of 0 this holds at once, so that case mainly checks the return values and that
    // no range is reversed.
    ASSERT_TRUE(WaitUntil([&] { return async.Visited() == nTotal; }));
    pool->StopThreads();
    EXPECT_TRUE(async.IndicesNotVisitedOnce().empty());
    for (const TRange& range : async.SortedRanges())
        EXPECT_LE(range.first, range.second);
}

// With eight threads, 7 gives one index per worker in the async split and 8 gives one per share in
// the waiting split; the smaller totals cannot fill every share.
INSTANTIATE_TEST_SUITE_P(ParallelFor, SmallTotal, testing::Values(0u, 1u, 3u, 7u, 8u));

// Occupies a worker or a queue slot until the gate lets it pass.
int BlockedJob(void* pUser)
{
    static_cast<CGate*>(pUser)->Pass();
    return 0;
}

// Slots taken by jobs held back by a gate, so that some or all shares cannot be queued.
struct TBusyCase
{
    uint32_t nSlots;
    uint32_t nBusy;
    // Set when no slot is left for a share, which forces all four onto the caller. With one slot
    // free, a worker or the caller may run the queued share, so the test leaves that open.
    bool bAllOnCaller;
};

// GoogleTest finds this overload by its name and uses it to print the parameter in failure
// messages.
void PrintTo(const TBusyCase& busy, std::ostream* out)
{
    *out << busy.nBusy << " of " << busy.nSlots << " slots busy";
}

class BusySlots : public testing::TestWithParam<TBusyCase>
{
};

TEST_P(BusySlots, ParallelForWaitRunsTheSharesThatFindNoSlotOnTheCaller)
{
    const TBusyCase& busy = GetParam();
    CTestPool pool(4, busy.nSlots); // three workers: shares of 1000 / 4 = 250
    ASSERT_TRUE(pool.Started());
    CGate gate;
    std::vector<HANDLE> held;
    // Declared after the gate and the pool, so it is destroyed before them even when an assertion
    // leaves the test early with jobs still held.
    COpenAndStop release(gate, pool);
    for (uint32_t i = 0; i < busy.nBusy; ++i)
    {
        held.push_back(pool->AcquireEvent());
        ASSERT_EQ(1, pool->AddWork(&BlockedJob, &gate, held.back()));
    }

    CRangeRecorder recorder(1000);
    // The gate is still closed here, so this call can return only if it does not depend on the
    // held jobs finishing.
    ASSERT_EQ(1, pool->ParallelForWait(&CRangeRecorder::Job, 1000, &recorder));
    EXPECT_TRUE(recorder.IndicesNotVisitedOnce().empty());
    const std::vector<TRange> expected{{0, 250}, {250, 500}, {500, 750}, {750, 1000}};
    EXPECT_EQ(expected, recorder.SortedRanges());
    if (busy.bAllOnCaller)
    {
        EXPECT_EQ(expected, recorder.RangesRunOn(std::this_thread::get_id()));
    }

    // Has to come before the waits below, since the held jobs cannot signal their events while the
    // gate is shut.
    gate.Open();
    for (HANDLE hEvent : held)
    {
        ASSERT_EQ(1, pool->WaitForEvents(1, &hEvent));
        pool->ReleaseEvent(hEvent);
    }

    // Nothing of the first run is left hanging: a second run works as the first.
    CRangeRecorder again(1000);
    ASSERT_EQ(1, pool->ParallelForWait(&CRangeRecorder::Job, 1000, &again));
    EXPECT_TRUE(again.IndicesNotVisitedOnce().empty());
}

// The last case has no slots at all, so nothing can be queued. Test names come out as Slots2Busy2
// and the like, using only characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    ParallelFor, BusySlots,
    testing::Values(TBusyCase{2, 2, true}, TBusyCase{3, 2, false}, TBusyCase{0, 0, true}),
    [](const testing::TestParamInfo<TBusyCase>& tested)
    { return "Slots" + std::to_string(tested.param.nSlots) + "Busy" + std::to_string(tested.param.nBusy); });

// A worker that is busy (or slow to wake) does not hold the caller up: the caller runs the queued
// share itself instead of waiting for it.
TEST(ParallelForWait, TheCallerRunsSharesThatNoWorkerHasTaken)
{
    CTestPool pool(2, 8); // one worker, held by a job behind a gate
    ASSERT_TRUE(pool.Started());
    CGate gate;
    std::atomic<bool> bHeld{false};
    struct THeld
    {
        CGate* pGate;
        std::atomic<bool>* pStarted;
    } held{&gate, &bHeld};
    HANDLE hEvent = pool->AcquireEvent();
    COpenAndStop release(gate, pool);
    ASSERT_EQ(1, pool->AddWork(
                     [](void* pUser)
                     {
                         auto* p = static_cast<THeld*>(pUser);
                         p->pStarted->store(true);
                         p->pGate->Pass();
                         return 0;
                     },
                     &held, hEvent));
    // Until the flag is set the job may still be queued and the worker free to take a share, which
    // would spoil the check of who ran what.
    ASSERT_TRUE(WaitUntil([&] { return bHeld.load(); }));

    CRangeRecorder recorder(1000);
    ASSERT_EQ(1, pool->ParallelForWait(&CRangeRecorder::Job, 1000, &recorder));
    // One worker plus the caller gives 1000 / 2 = 500 per share, and both must show up on the
    // caller's thread.
    const std::vector<TRange> expected{{0, 500}, {500, 1000}};
    EXPECT_EQ(expected, recorder.RangesRunOn(std::this_thread::get_id()));
    EXPECT_TRUE(recorder.IndicesNotVisitedOnce().empty());

    gate.Open();
    ASSERT_EQ(1, pool->WaitForEvents(1, &hEvent));
    pool->ReleaseEvent(hEvent);
}

TEST(ParallelForWait, ManyRoundsInARowEachCoverTheRange)
{
    CTestPool pool(4, 128);
    ASSERT_TRUE(pool.Started());
    for (int round = 0; round < 200; ++round)
    {
        // A fresh recorder on the stack each round means ParallelForWait must be finished with it
        // on return; a share running late would write to a dead object.
        CRangeRecorder recorder(500);
        ASSERT_EQ(1, pool->ParallelForWait(&CRangeRecorder::Job, 500, &recorder));
        ASSERT_TRUE(recorder.IndicesNotVisitedOnce().empty()) << "round " << round;
    }
}

} // namespace
