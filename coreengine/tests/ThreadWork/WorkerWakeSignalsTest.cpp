/*
 * Exercises the wake signals that threads wait on, first by polling for a given time and then by
 * sleeping. Helper threads acquire a fixed number of signals and count them, while the test
 * releases signals and watches the sleeper count and the number taken. The cases cover sleeping,
 * polling, signals stored ahead of time, and a race over several poll lengths. Each helper is
 * joined on destruction, so a test has to release enough signals before the helper goes out of
 * scope.
 */
#include "coreengine/ThreadWork/WorkerWakeSignals.h"
#include "coreengine/ThreadWork/WorkerPollBudget.h"
#include "coreengine/tests/ThreadWork/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using threadwork_test::WaitUntil;

namespace
{

using namespace std::chrono_literals;

// A thread that takes signals one after another and counts them.
class CTaker
{
public:
    // The thread starts inside the constructor and uses the signals by reference, so they must
    // outlive the taker.
    CTaker(CWorkerWakeSignals& signals, int nSignals, std::chrono::nanoseconds poll)
        : m_Thread(
              [this, &signals, nSignals, poll]
              {
                  for (int i = 0; i < nSignals; ++i)
                  {
                      signals.Acquire(poll);
                      m_nTaken.fetch_add(1);
                  }
              })
    {
    }
    // Blocks until all nSignals have been taken; with too few released, the test would hang here.
    ~CTaker() { m_Thread.join(); }
    CTaker(const CTaker&) = delete;
    CTaker& operator=(const CTaker&) = delete;

    int Taken() const { return m_nTaken.load(); }

private:
    // Must stay declared before the thread: members are initialised in this order, and the thread
    // may touch the counter as soon as it starts.
    std::atomic<int> m_nTaken{0};
    std::thread m_Thread;
};

TEST(WorkerWakeSignals, AnIdleTakerStopsPollingAndSleepsUntilASignalComes)
{
    CWorkerWakeSignals signals;
    {
        CTaker taker(signals, 1, CWorkerPollBudget::kLongest);
        ASSERT_TRUE(WaitUntil([&] { return signals.Sleepers() == 1; }));
        EXPECT_EQ(0, taker.Taken());
        signals.Release(1);
        ASSERT_TRUE(WaitUntil([&] { return taker.Taken() == 1; }));
    }
    EXPECT_EQ(0u, signals.Sleepers());
}

TEST(WorkerWakeSignals, APollingTakerGetsTheSignalWithoutSleeping)
{
    CWorkerWakeSignals signals;
    CTaker taker(signals, 1, threadwork_test::kPatience);
    // Gives the thread time to start and reach its poll, which is far from over if kPatience
    // exceeds this pause.
    std::this_thread::sleep_for(2ms);
    EXPECT_EQ(0u, signals.Sleepers());
    signals.Release(1);
    EXPECT_TRUE(WaitUntil([&] { return taker.Taken() == 1; }));
    EXPECT_EQ(0u, signals.Sleepers());
}

TEST(WorkerWakeSignals, SignalsReleasedBeforeAnyoneWaitsAreKeptAndDiscardDropsThem)
{
    CWorkerWakeSignals signals;
    signals.Release(3);
    {
        // Leaving the scope joins the taker, so exactly two of the three signals are used up and
        // one remains for Discard to drop.
        CTaker taker(signals, 2, 0ns);
    }
    signals.Discard();
    CTaker late(signals, 1, 0ns);
    ASSERT_TRUE(WaitUntil([&] { return signals.Sleepers() == 1; }));
    EXPECT_EQ(0, late.Taken());
    // Lets the sleeping taker finish, as its destructor would otherwise wait forever.
    signals.Release(1);
}

// Takers race a releaser that hands out signals in uneven batches with uneven gaps, so signals
// arrive while takers poll, as they give up polling, and while they sleep.
class SignalRace : public testing::TestWithParam<std::chrono::nanoseconds>
{
};

TEST_P(SignalRace, EverySignalReachesExactlyOneTaker)
{
    constexpr int kTakers = 4;
    constexpr int kSignalsEach = 300;
    CWorkerWakeSignals signals;
    {
        std::vector<std::unique_ptr<CTaker>> takers;
        for (int i = 0; i < kTakers; ++i)
            takers.push_back(std::make_unique<CTaker>(signals, kSignalsEach, GetParam()));

        // A fixed seed repeats the same batches and gaps on each run; the thread timing still
        // varies.
        std::mt19937 random(12345);
        int nLeft = kTakers * kSignalsEach;
        while (nLeft > 0)
        {
            // Batches run from 1 to 6, so some exceed the four takers. The cap by nLeft makes the
            // sum exactly 4 * 300 = 1200.
            const int nBatch = std::min(nLeft, std::uniform_int_distribution<int>(1, kTakers + 2)(random));
            signals.Release(static_cast<uint32_t>(nBatch));
            nLeft -= nBatch;
            const auto gap = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 150)(random));
            const auto until = std::chrono::steady_clock::now() + gap;
            // Spins because a sleep could overshoot gaps of at most 150 us by a wide margin.
            while (std::chrono::steady_clock::now() < until)
            {
            }
        }
        // No taker goes beyond its 300, so a lost signal leaves the sum short of 1200, while a
        // surplus one shows up only with the extra taker below.
        const auto allTaken = [&]
        {
            int nTaken = 0;
            for (const auto& taker : takers)
                nTaken += taker->Taken();
            return nTaken == kTakers * kSignalsEach;
        };
        ASSERT_TRUE(WaitUntil(allTaken));
    }

    // Nothing is left over: one more taker finds no signal and sleeps.
    EXPECT_EQ(0u, signals.Sleepers());
    CTaker extra(signals, 1, 0ns);
    ASSERT_TRUE(WaitUntil([&] { return signals.Sleepers() == 1; }));
    EXPECT_EQ(0, extra.Taken());
    signals.Release(1);
}

// Polls range from none, where a taker goes straight to sleep, to 5 ms, far longer than the
// largest intended gap.
INSTANTIATE_TEST_SUITE_P(WorkerWakeSignals, SignalRace,
                         testing::Values(std::chrono::nanoseconds(0), std::chrono::nanoseconds(2us),
                                         std::chrono::nanoseconds(50us), CWorkerPollBudget::kLongest,
                                         std::chrono::nanoseconds(5ms)),
                         [](const testing::TestParamInfo<std::chrono::nanoseconds>& tested)
                         { return "Poll" + std::to_string(tested.param.count()) + "ns"; });

} // namespace
