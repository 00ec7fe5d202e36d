#include "coreengine/ThreadWork/WorkerPollBudget.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{

using namespace std::chrono_literals;

constexpr std::chrono::nanoseconds kLong = CWorkerPollBudget::kLongest + 1us;

TEST(WorkerPollBudget, StartsAtTheLongestPollAndNeverExceedsIt)
{
    CWorkerPollBudget poll;
    EXPECT_EQ(CWorkerPollBudget::kLongest, poll.Current());
    for (int i = 0; i < 10; ++i)
        poll.Learn(1us);
    EXPECT_EQ(CWorkerPollBudget::kLongest, poll.Current());
}

TEST(WorkerPollBudget, WaitsLongerThanAnyPollStopThePollingAltogether)
{
    CWorkerPollBudget poll;
    std::chrono::nanoseconds previous = poll.Current();
    int nSteps = 0;
    while (poll.Current() > 0ns && nSteps < 100)
    {
        poll.Learn(kLong);
        EXPECT_LT(poll.Current(), previous);
        previous = poll.Current();
        ++nSteps;
    }
    EXPECT_EQ(0ns, poll.Current());
    EXPECT_LE(nSteps, 8); // an idle pool stops polling after a handful of wake-ups
}

TEST(WorkerPollBudget, WaitsWithinTheLongestPollBringThePollingBack)
{
    CWorkerPollBudget poll;
    for (int i = 0; i < 20; ++i)
        poll.Learn(10ms);
    ASSERT_EQ(0ns, poll.Current());

    // Jobs 60 us apart would be caught by a long enough poll, though not by the present one.
    int nSteps = 0;
    while (poll.Current() < 60us && nSteps < 100)
    {
        poll.Learn(60us);
        ++nSteps;
    }
    EXPECT_GE(poll.Current(), 60us);
    EXPECT_LE(nSteps, 6);
    poll.Learn(CWorkerPollBudget::kLongest); // the longest poll itself still counts as caught
    EXPECT_EQ(CWorkerPollBudget::kLongest, poll.Current());
}

} // namespace
