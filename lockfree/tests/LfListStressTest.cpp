// Stress of the stack, the priority queue and the hash table: several threads adding and taking,
// every value delivered exactly once.

#include "lockfree/LfHashTable.h"
#include "lockfree/LfPriorityQueue.h"
#include "lockfree/LfStack.h"
#include "lockfree/tests/LfStressHarness.h"
#include "lockfree/tests/LfTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace lockfree;
using lockfree::testing::MakeAttributes;
using lockfree::testing::RunExactlyOnce;
using lockfree::testing::StressConfig;

TEST(StackStress, EveryValueIsPoppedExactlyOnce)
{
    // 0 sets no limit, so pushes are not held back by a count. 64 makes the stack fill up, so
    // pushes also meet refusals and have to wait for nodes that pops give back.
    for (std::int32_t maxCount : {0, 64})
    {
        const LF_ATTRIBUTES attributes = MakeAttributes(16, maxCount);
        LF_HANDLE stack = nullptr;
        ASSERT_EQ(LfStackCreate(&attributes, &stack), S_OK);
        // The lambdas report a refused call as false instead of asserting, because a full or an
        // empty stack is an ordinary event while the threads race.
        RunExactlyOnce(
            StressConfig{4, 4, 15000}, [&](LfValue value) { return LfStackPush(stack, value) == S_OK; },
            [&](LfValue& value) { return LfStackPop(stack, &value) == S_OK; });
        EXPECT_EQ(LfStackIsEmpty(stack), 1);
        LfStackDestroy(stack);
    }
}

TEST(StackStress, WaitingPushesAndPopsOnATinyStack)
{
    // With room for only four values both sides keep running into the limit, so the waiting paths
    // are used as well as the direct ones.
    LF_ATTRIBUTES attributes = MakeAttributes(16, 4, LF_ADD_MAY_WAIT | LF_REMOVE_MAY_WAIT);
    // Finite timeouts let a call come back when its partner side has nothing left to do. An
    // expired wait shows up as false, just like a plain refusal.
    attributes.dwAddTimeout = 50;
    attributes.dwRemoveTimeout = 50;
    LF_HANDLE stack = nullptr;
    ASSERT_EQ(LfStackCreate(&attributes, &stack), S_OK);
    RunExactlyOnce(
        StressConfig{3, 3, 8000}, [&](LfValue value) { return LfStackPush(stack, value) == S_OK; },
        [&](LfValue& value) { return LfStackPop(stack, &value) == S_OK; });
    LfStackDestroy(stack);
}

TEST(PriorityQueueStress, EveryValueIsRemovedExactlyOnce)
{
    // The limit of 200 is far below the number of values pushed through, so removed nodes must be
    // reused for the run to finish.
    const LF_ATTRIBUTES attributes = MakeAttributes(16, 200);
    LF_HANDLE queue = nullptr;
    ASSERT_EQ(LfPriorityQueueCreate(&attributes, nullptr, &queue), S_OK);
    // Few distinct keys: many equal keys, and inserts and removes meet at the list's front.
    RunExactlyOnce(
        StressConfig{3, 3, 4000},
        [&](LfValue value)
        { return LfPriorityQueueInsert(queue, static_cast<LfKey>(value % 13), value) == S_OK; },
        [&](LfValue& value) { return LfPriorityQueueRemoveFirst(queue, &value) == S_OK; });
    EXPECT_EQ(LfPriorityQueueIsEmpty(queue), 1);
    LfPriorityQueueDestroy(queue);
}

TEST(PriorityQueueStress, RemovesByKeyAndFirstTogether)
{
    LF_HANDLE queue = nullptr;
    ASSERT_EQ(LfPriorityQueueCreate(nullptr, nullptr, &queue), S_OK);
    // Shared by the removing threads, so that consecutive attempts alternate between the two kinds
    // of removal whichever thread makes them.
    std::atomic<int> turn{0};
    RunExactlyOnce(
        StressConfig{3, 3, 4000},
        [&](LfValue value)
        { return LfPriorityQueueInsert(queue, static_cast<LfKey>(value % 5), value) == S_OK; },
        [&](LfValue& value)
        {
            const int mine = turn.fetch_add(1);
            // Even turns ask for a key and odd turns take the front. The even turns 0, 2, 4, 6 and
            // 8 ask for keys 0, 2, 4, 1 and 3, so all five keys get their turn. A key with no pair
            // gives false, and the front removals keep the queue draining even when the key
            // guesses miss.
            if (mine % 2 == 0)
            {
                return LfPriorityQueueRemoveKey(queue, static_cast<LfKey>(mine % 5), &value) == S_OK;
            }
            return LfPriorityQueueRemoveFirst(queue, &value) == S_OK;
        });
    LfPriorityQueueDestroy(queue);
}

TEST(HashTableStress, InsertsAndRemovesByKeyAndAny)
{
    const LF_ATTRIBUTES attributes = MakeAttributes(64, 0);
    LF_HANDLE table = nullptr;
    ASSERT_EQ(LfHashTableCreate(&attributes, nullptr, 64, &table), S_OK);
    std::atomic<int> turn{0};
    RunExactlyOnce(
        StressConfig{4, 4, 5000},
        [&](LfValue value)
        { return LfHashTableInsert(table, static_cast<LfKey>(value % 509), value) == S_OK; },
        [&](LfValue& value)
        {
            const int mine = turn.fetch_add(1);
            // Two turns in three remove by key and every third takes any pair: turn 4 asks for key
            // 4, turn 6 takes whatever is there. Late in the run most of the 509 keys are absent,
            // and the removals of any pair still find the rest.
            if (mine % 3 != 0)
            {
                return LfHashTableRemoveKey(table, static_cast<LfKey>(mine % 509), &value) == S_OK;
            }
            return LfHashTableRemoveAny(table, &value) == S_OK;
        });
    // Starting from -1 keeps a failed query from passing as an empty table.
    std::int64_t count = -1;
    LfHashTableGetCount(table, &count);
    EXPECT_EQ(count, 0);
    LfHashTableDestroy(table);
}

TEST(StackStress, NodesFreedOnAnotherThreadServeTheNextPushes)
{
    // Freed nodes land on the freeing thread's part of the free list; a bounded stack must still
    // find every one of them.
    const LF_ATTRIBUTES attributes = MakeAttributes(16, 16);
    LF_HANDLE stack = nullptr;
    ASSERT_EQ(LfStackCreate(&attributes, &stack), S_OK);
    // From the second round on, the pusher is a new thread that depends on nodes freed by an
    // earlier popper.
    for (int round = 0; round < 20; ++round)
    {
        std::thread pusher(
            [&]
            {
                for (LfValue i = 0; i < 16; ++i)
                {
                    EXPECT_EQ(LfStackPush(stack, i), S_OK) << "round " << round;
                }
                // All 16 nodes hold values, so the 17th push must be refused. This also shows that
                // the stack spends none of its limit on itself.
                EXPECT_EQ(LfStackPush(stack, 99), LF_E_FULL);
            });
        // Joining before the popper starts keeps the two phases apart, so the refusal above and
        // the 16 successful pops are certain and do not hang on timing.
        pusher.join();
        std::thread popper(
            [&]
            {
                for (int i = 0; i < 16; ++i)
                {
                    // A null target drops the value, since only the return of the node matters
                    // here.
                    EXPECT_EQ(LfStackPop(stack, nullptr), S_OK);
                }
            });
        popper.join();
    }
    std::int64_t bytes = 0;
    LfStackGetMemorySize(stack, &bytes);
    EXPECT_LT(bytes, 4096) << "no node was made beyond the first block";
    LfStackDestroy(stack);
}
