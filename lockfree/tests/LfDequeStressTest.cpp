/*
 * Runs the deque under real contention and checks that no value is lost or handed out twice. The
 * first test lets the owner and one thief race for a single value, round after round. The second
 * lets three thieves steal while the owner pushes and pops, then tallies what everyone took.
 */
#include "lockfree/LfDeque.h"
#include "lockfree/tests/LfTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace lockfree;
using lockfree::testing::MakeAttributes;

TEST(DequeRace, ExactlyOneOfOwnerAndThiefTakesTheLastValue)
{
    LF_HANDLE deque = nullptr;
    ASSERT_EQ(LfDequeCreate(nullptr, &deque), S_OK);
    constexpr int kRounds = 3000;
    // Both markers start at -1, so the thief cannot enter round 0 before its value is pushed.
    std::atomic<int> round{-1};
    std::atomic<int> thiefDone{-1};
    std::atomic<int> stolen{0};
    std::thread thief(
        [&]
        {
            for (int r = 0; r < kRounds; ++r)
            {
                // Spinning instead of sleeping lets the steal start as close as possible to the
                // owner's pop.
                while (round.load() < r)
                {
                }
                LfValue value = 0;
                if (LfDequeSteal(deque, &value) == S_OK)
                {
                    EXPECT_EQ(value, static_cast<LfValue>(r));
                    stolen.fetch_add(1);
                }
                thiefDone.store(r);
            }
        });
    int popped = 0;
    for (int r = 0; r < kRounds; ++r)
    {
        ASSERT_EQ(LfDequePush(deque, static_cast<LfValue>(r)), S_OK);
        round.store(r);
        LfValue value = 0;
        if (LfDequePop(deque, &value) == S_OK)
        {
            EXPECT_EQ(value, static_cast<LfValue>(r));
            ++popped;
        }
        // Waiting for the thief keeps a late steal from taking the next round's value.
        while (thiefDone.load() < r)
        {
        }
        // Both sides have finished, so a value still here would be one that neither of them got.
        ASSERT_EQ(LfDequePop(deque, nullptr), LF_E_EMPTY) << "round " << r;
    }
    thief.join();
    EXPECT_EQ(popped + stolen.load(), kRounds) << "every last value went to exactly one taker";
    LfDequeDestroy(deque);
}

TEST(DequeStress, OwnerAndThievesTakeEveryValueOnce)
{
    // Small blocks and no limit let the array grow while thieves are stealing from it.
    const LF_ATTRIBUTES attributes = MakeAttributes(16, 0);
    LF_HANDLE deque = nullptr;
    ASSERT_EQ(LfDequeCreate(&attributes, &deque), S_OK);
    constexpr LfValue kValues = 60000;
    constexpr int kThieves = 3;
    // Values run from 1 to kValues and index this directly, hence the extra element.
    std::vector<std::uint8_t> seen(kValues + 1, 0);
    std::vector<std::vector<LfValue>> stolen(kThieves);
    std::atomic<bool> done{false};
    std::vector<std::thread> thieves;
    for (int t = 0; t < kThieves; ++t)
    {
        thieves.emplace_back(
            [&, t]
            {
                LfValue value = 0;
                while (!done.load())
                {
                    if (LfDequeSteal(deque, &value) == S_OK)
                    {
                        // Each thief appends only to its own vector, so no lock is needed; the
                        // outer vector is not resized until the threads are joined.
                        stolen[t].push_back(value);
                    }
                }
                while (LfDequeSteal(deque, &value) == S_OK)
                {
                    stolen[t].push_back(value);
                }
            });
    }
    std::vector<LfValue> popped;
    for (LfValue value = 1; value <= kValues; ++value)
    {
        ASSERT_EQ(LfDequePush(deque, value), S_OK);
        // Popping after every third push makes 20000 attempts during the loop, mixing owner pops
        // with steals.
        if (value % 3 == 0)
        {
            LfValue taken = 0;
            if (LfDequePop(deque, &taken) == S_OK)
            {
                popped.push_back(taken);
            }
        }
    }
    LfValue taken = 0;
    while (LfDequePop(deque, &taken) == S_OK)
    {
        popped.push_back(taken);
    }
    // Set only after the last push, so a thief's final drain cannot miss a value added later.
    done.store(true);
    for (std::thread& thread : thieves)
    {
        thread.join();
    }
    stolen.push_back(popped);
    std::size_t total = 0;
    for (const auto& values : stolen)
    {
        for (LfValue value : values)
        {
            ASSERT_EQ(seen[value]++, 0) << "value " << value << " taken twice";
        }
        total += values.size();
    }
    // With duplicates ruled out above, a matching total also proves that nothing was lost.
    EXPECT_EQ(total, kValues);
    LfDequeDestroy(deque);
}
