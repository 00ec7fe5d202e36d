/*
 * Checks the queue's exact results: how many values fit, the order they leave in, which code a
 * refusal returns and how memory grows. Where other threads add, each is joined before the next
 * starts, so the counts do not depend on scheduling. The fixture holds one queue handle, its
 * helpers fill and drain that queue, and its destructor destroys it. Tests about handles,
 * allocation or a table of limits keep their own handles and destroy them by hand. Callbacks reach
 * their state through a context pointer and end the operation with a non-zero result.
 */
#include "lockfree/LfQueue.h"
#include "lockfree/tests/LfTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

using namespace lockfree;
using lockfree::testing::CountingAllocator;
using lockfree::testing::MakeAttributes;

namespace
{

class QueueTest : public ::testing::Test
{
protected:
    // The handle is still null when a test never called Create or has reset it;
    // BadHandlesAreRefused pins down that destroying null just returns 1.
    ~QueueTest() override { LfQueueDestroy(m_queue); }

    // Fatal assertions need a function that returns void, so the handle goes into m_queue instead
    // of being returned. A second call overwrites the handle, so the earlier queue must be
    // destroyed first.
    void Create(const LF_ATTRIBUTES* attributes)
    {
        ASSERT_EQ(LfQueueCreate(attributes, &m_queue), S_OK);
        ASSERT_NE(m_queue, nullptr);
    }
    // Adds 1, 2, 3 and so on until an add returns anything but S_OK, and returns how many went in.
    // The limit ends the loop on a queue without a bound. On a queue whose adds may wait, the
    // refused add first sits out its timeout.
    int AddUntilFull(int limit)
    {
        int added = 0;
        while (added < limit && LfQueueAdd(m_queue, static_cast<LfValue>(added + 1)) == S_OK)
        {
            ++added;
        }
        return added;
    }
    // Takes values until a remove returns anything but S_OK, so LF_E_EMPTY and LF_E_TIMEOUT both
    // end it; a queue whose removes may wait costs one timeout here.
    std::vector<LfValue> Drain()
    {
        std::vector<LfValue> values;
        LfValue value = 0;
        while (LfQueueRemove(m_queue, &value) == S_OK)
        {
            values.push_back(value);
        }
        return values;
    }
    // Uses EXPECT because a fatal assertion cannot stand in a function that returns a value; a
    // failed call is recorded and yields whatever is in bytes.
    std::int64_t Memory()
    {
        std::int64_t bytes = 0;
        EXPECT_EQ(LfQueueGetMemorySize(m_queue, &bytes), S_OK);
        return bytes;
    }

    LF_HANDLE m_queue = nullptr;
};

// The second argument is a count, not the last value: Sequence(2, 3) is 2, 3, 4.
std::vector<LfValue> Sequence(LfValue first, LfValue count)
{
    std::vector<LfValue> values;
    for (LfValue i = 0; i < count; ++i)
    {
        values.push_back(first + i);
    }
    return values;
}

} // namespace

TEST_F(QueueTest, WorkerPoolSizedQueueHoldsExactlyItsLimit)
{
    const LF_ATTRIBUTES attributes = MakeAttributes(129, 129);
    Create(&attributes);
    // The limit of 1000 is far above the bound, so it is the queue that stops the loop: 129 nodes
    // hold 128 values.
    EXPECT_EQ(AddUntilFull(1000), 128);
    EXPECT_EQ(LfQueueAdd(m_queue, 999), LF_E_FULL);
    LfValue value = 0;
    ASSERT_EQ(LfQueueRemove(m_queue, &value), S_OK);
    EXPECT_EQ(value, 1u);
    // One remove makes room for exactly one add; the next is refused again.
    EXPECT_EQ(LfQueueAdd(m_queue, 999), S_OK);
    EXPECT_EQ(LfQueueAdd(m_queue, 1000), LF_E_FULL);
}

TEST_F(QueueTest, BoundedQueuesHoldOneLessThanTheirNodeLimit)
{
    // One ring, several rings with counted room, and the degenerate limit of one node.
    const std::int32_t cases[][3] = {{16, 2, 1}, {64, 20, 19}, {16, 40, 39}, {16, 1, 0}, {256, 1000, 999}};
    // Each row is block size, node limit and the number of values that must fit. With {16, 1, 0}
    // the very first add is refused.
    for (const auto& c : cases)
    {
        LF_HANDLE queue = nullptr;
        const LF_ATTRIBUTES attributes = MakeAttributes(c[0], c[1]);
        ASSERT_EQ(LfQueueCreate(&attributes, &queue), S_OK);
        for (int round = 0; round < 3; ++round)
        {
            int added = 0;
            while (LfQueueAdd(queue, static_cast<LfValue>(added)) == S_OK)
            {
                ++added;
            }
            EXPECT_EQ(added, c[2]) << "block " << c[0] << " max " << c[1] << " round " << round;
            // Take half back out and refill: the limit holds for entries, not for blocks made.
            for (int i = 0; i < added / 2 + round; ++i)
            {
                // The count shifts with the round, so later rounds fill from different positions:
                // for 39 values it removes 19, 20, then 21. Removes that find the queue empty are
                // harmless, as the result is ignored.
                LfQueueRemove(queue, nullptr);
            }
            LfValue value = 0;
            // Empties the rest, so every round must reach the full limit again from an empty
            // queue.
            while (LfQueueRemove(queue, &value) == S_OK)
            {
            }
        }
        LfQueueDestroy(queue);
    }
}

TEST_F(QueueTest, ValuesLeaveInTheOrderTheyCameAcrossManyBlocks)
{
    const LF_ATTRIBUTES attributes = MakeAttributes(8, 0);
    Create(&attributes);
    for (LfValue i = 1; i <= 1000; ++i)
    {
        ASSERT_EQ(LfQueueAdd(m_queue, i), S_OK);
    }
    EXPECT_EQ(Drain(), Sequence(1, 1000));
    // Interleaved adds and removes keep the order while blocks are reused.
    LfValue next = 1;
    LfValue expected = 1;
    for (int round = 0; round < 200; ++round)
    {
        // Adds run from 7 to 29 a round and the removes below from 5 to 23. The periods 23 and 19
        // share no factor, so no pairing of the two repeats within the 200 rounds.
        for (int i = 0; i < 7 + round % 23; ++i)
        {
            ASSERT_EQ(LfQueueAdd(m_queue, next++), S_OK);
        }
        for (int i = 0; i < 5 + round % 19; ++i)
        {
            LfValue value = 0;
            if (LfQueueRemove(m_queue, &value) != S_OK)
            {
                break;
            }
            ASSERT_EQ(value, expected++);
        }
    }
    for (LfValue value : Drain())
    {
        ASSERT_EQ(value, expected++);
    }
    // Both counters are one past their last value, so equality proves that nothing was left behind
    // or lost at the end.
    EXPECT_EQ(expected, next);
}

// Adding threads keep rings of their own: values added by threads other than the queue's maker all come
// out, each thread's in the order it added them, and the bound of a bounded queue holds across them.
TEST_F(QueueTest, EveryAddingThreadsValuesComeOutInTheirOrder)
{
    // A bound of 41 leaves room for 40 values, just what ten threads adding four each need, so no
    // add may be refused in either case.
    for (const std::int32_t maxCount : {0, 41})
    {
        const LF_ATTRIBUTES attributes = MakeAttributes(16, maxCount);
        Create(&attributes);
        const std::int64_t initial = Memory();
        constexpr int kThreads = 10;
        constexpr LfValue kPerThread = 4;
        int refused = 0;
        for (int t = 0; t < kThreads; ++t)
        {
            // Joining at once means only one thread touches refused at a time, so a plain int is
            // enough, while every batch still comes from a new thread.
            std::thread(
                [&, t]
                {
                    for (LfValue i = 0; i < kPerThread; ++i)
                    {
                        // The value carries its thread: thread 3 adds 300 to 303, and dividing by
                        // 100 gives 3 back.
                        if (LfQueueAdd(m_queue, static_cast<LfValue>(t) * 100 + i) != S_OK)
                        {
                            ++refused;
                        }
                    }
                })
                .join();
        }
        const std::vector<LfValue> values = Drain();
        const int expected = maxCount > 0 ? maxCount - 1 : kThreads * static_cast<int>(kPerThread);
        EXPECT_EQ(static_cast<int>(values.size()), expected) << "max " << maxCount;
        EXPECT_EQ(refused, kThreads * static_cast<int>(kPerThread) - expected) << "max " << maxCount;
        EXPECT_GT(Memory(), initial) << "other threads' rings are the queue's memory";
        std::vector<LfValue> last(kThreads, 0);
        std::vector<bool> any(kThreads, false);
        for (LfValue value : values)
        {
            const auto t = static_cast<std::size_t>(value / 100);
            ASSERT_LT(t, last.size());
            // Thread 0's first value is 0, which is not greater than the initial 0 in last; any
            // lets each thread's first value pass.
            EXPECT_TRUE(!any[t] || value > last[t]) << "thread " << t << " out of order";
            any[t] = true;
            last[t] = value;
        }
        EXPECT_EQ(LfQueueIsEmpty(m_queue), 1);
        LfQueueDestroy(m_queue);
        // Keeps the destructor from destroying the same handle again after the last pass.
        m_queue = nullptr;
    }
}

TEST_F(QueueTest, UnboundedQueueGrowsByBlocksOfAtLeastSixteen)
{
    const LF_ATTRIBUTES attributes = MakeAttributes(8, 0);
    Create(&attributes);
    const std::int64_t initial = Memory();
    for (LfValue i = 0; i < 16; ++i)
    {
        ASSERT_EQ(LfQueueAdd(m_queue, i), S_OK);
    }
    EXPECT_EQ(Memory(), initial) << "sixteen values fit the first block";
    ASSERT_EQ(LfQueueAdd(m_queue, 16), S_OK);
    EXPECT_GT(Memory(), initial);
    // Drained blocks are reused, never given back: memory does not grow in a steady state.
    Drain();
    const std::int64_t grown = Memory();
    for (int round = 0; round < 100; ++round)
    {
        // Twenty values overrun a block of sixteen, so every round needs more than the first block
        // and would grow the memory if drained blocks were not reused.
        for (LfValue i = 0; i < 20; ++i)
        {
            ASSERT_EQ(LfQueueAdd(m_queue, i), S_OK);
        }
        Drain();
    }
    EXPECT_EQ(Memory(), grown);
}

TEST_F(QueueTest, EmptyQueueRefusesRemovesAndLeavesTheOutValue)
{
    Create(nullptr);
    EXPECT_EQ(LfQueueIsEmpty(m_queue), 1);
    // A starting value that is never added shows whether a failed remove wrote to it.
    LfValue value = 77;
    EXPECT_EQ(LfQueueRemove(m_queue, &value), LF_E_EMPTY);
    EXPECT_EQ(value, 77u);
    ASSERT_EQ(LfQueueAdd(m_queue, 0), S_OK);
    EXPECT_EQ(LfQueueIsEmpty(m_queue), 0);
    EXPECT_EQ(LfQueueRemove(m_queue, &value), S_OK);
    EXPECT_EQ(value, 0u) << "zero is an ordinary value";
    EXPECT_EQ(LfQueueIsEmpty(m_queue), 1);
}

TEST_F(QueueTest, ValuesKeepAllSixtyFourBits)
{
    Create(nullptr);
    int object = 0;
    const auto pointer = static_cast<LfValue>(reinterpret_cast<std::uintptr_t>(&object));
    // Cut to 32 bits this would come back as 0x76543210.
    const LfValue wide = 0xFEDCBA9876543210u;
    ASSERT_EQ(LfQueueAdd(m_queue, pointer), S_OK);
    ASSERT_EQ(LfQueueAdd(m_queue, wide), S_OK);
    EXPECT_EQ(Drain(), (std::vector<LfValue>{pointer, wide}));
}

TEST_F(QueueTest, CountIsAlwaysZeroAndMemoryIsReported)
{
    Create(nullptr);
    LfQueueAdd(m_queue, 1);
    // Starts at -1 so that the 0 expected below must have been written by the call, although one
    // value is in the queue.
    std::int64_t count = -1;
    EXPECT_EQ(LfQueueGetCount(m_queue, &count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_GT(Memory(), 0);
    EXPECT_EQ(LfQueueGetCount(m_queue, nullptr), E_INVALIDARG);
    EXPECT_EQ(LfQueueGetMemorySize(m_queue, nullptr), E_INVALIDARG);
}

namespace
{

// Context for Collect. The default stopAt of 0 never matches when the values start at 1, so the
// walk runs to its end.
struct Collected
{
    std::vector<LfValue> values;
    LfValue stopAt = 0;
};

// Stores the value before testing it, so the value it stops at is part of the result.
LfResult Collect(void* context, LfValue value, void* node)
{
    auto* collected = static_cast<Collected*>(context);
    EXPECT_NE(node, nullptr);
    collected->values.push_back(value);
    return value == collected->stopAt ? 5 : 0;
}

} // namespace

TEST_F(QueueTest, EnumerateWalksOldestFirstAndStopsOnNonZero)
{
    const LF_ATTRIBUTES attributes = MakeAttributes(16, 0);
    Create(&attributes);
    for (LfValue i = 1; i <= 40; ++i)
    {
        LfQueueAdd(m_queue, i);
    }
    LfQueueRemove(m_queue, nullptr);
    Collected all;
    EXPECT_EQ(LfQueueEnumerate(m_queue, &all, &Collect), S_OK);
    EXPECT_EQ(all.values, Sequence(2, 39));

    Collected some;
    some.stopAt = 4;
    // The callback's 5 comes back as the failure code 0x80070005. The walk saw 2, 3 and 4, since 1
    // was removed before.
    EXPECT_EQ(LfQueueEnumerate(m_queue, &some, &Collect), LfCode(0x80070005u));
    EXPECT_EQ(some.values, Sequence(2, 3));
    EXPECT_EQ(LfQueueEnumerate(m_queue, nullptr, nullptr), E_INVALIDARG);
}

TEST(QueueHandles, BadHandlesAreRefused)
{
    LF_HANDLE queue = nullptr;
    ASSERT_EQ(LfQueueCreate(nullptr, &queue), S_OK);
    ASSERT_EQ(LfQueueDestroy(queue), 1);

    const auto forged = reinterpret_cast<LF_HANDLE>(std::uintptr_t{0x12345678});
    for (LF_HANDLE bad : {LF_HANDLE{nullptr}, queue, forged})
    {
        LfValue value = 0;
        std::int64_t number = 0;
        EXPECT_EQ(LfQueueAdd(bad, 1), E_INVALIDARG);
        EXPECT_EQ(LfQueueRemove(bad, &value), E_INVALIDARG);
        EXPECT_EQ(LfQueueIsEmpty(bad), 1);
        EXPECT_EQ(LfQueueGetCount(bad, &number), E_INVALIDARG);
        EXPECT_EQ(LfQueueGetMemorySize(bad, &number), E_INVALIDARG);
        // The null context is fine only because a refused handle must never reach Collect, which
        // would write through it.
        EXPECT_EQ(LfQueueEnumerate(bad, nullptr, &Collect), E_INVALIDARG);
        EXPECT_EQ(LfQueueDestroy(bad), 1);
    }
}

TEST(QueueHandles, AStaleHandleDoesNotReachANewQueueInItsSlot)
{
    LF_HANDLE first = nullptr;
    ASSERT_EQ(LfQueueCreate(nullptr, &first), S_OK);
    LfQueueDestroy(first);
    LF_HANDLE second = nullptr;
    ASSERT_EQ(LfQueueCreate(nullptr, &second), S_OK);
    EXPECT_EQ(LfQueueAdd(first, 1), E_INVALIDARG);
    // A real destroy returns 1 as well, so only the add that follows can show that the second
    // queue survived.
    EXPECT_EQ(LfQueueDestroy(first), 1);
    EXPECT_EQ(LfQueueAdd(second, 1), S_OK) << "destroying the stale handle left the new queue alone";
    LfQueueDestroy(second);
}

TEST(QueueMemory, EveryAllocationGoesThroughTheCallerAndIsFreed)
{
    // Must outlive the queue: Install stores its address as the context that allocations and frees
    // are counted through.
    CountingAllocator counting;
    LF_ATTRIBUTES attributes = MakeAttributes(16, 0);
    counting.Install(attributes);
    LF_HANDLE queue = nullptr;
    ASSERT_EQ(LfQueueCreate(&attributes, &queue), S_OK);
    for (LfValue i = 0; i < 500; ++i)
    {
        ASSERT_EQ(LfQueueAdd(queue, i), S_OK);
    }
    EXPECT_GT(counting.allocations.load(), 10);
    LfQueueDestroy(queue);
    EXPECT_EQ(counting.frees.load(), counting.allocations.load());
}

namespace
{

// Counts the calls of RefuseWait; its address also serves as the context that the callback must
// receive unchanged.
std::atomic<int> gWaitCalls{0};

// Returns 5 without sleeping, so a test can see that the wait's context and timeout are passed on
// and that its result ends the remove.
LfResult RefuseWait(void* context, LfWaitObject* object, std::uint32_t timeout, int /*alertable*/)
{
    gWaitCalls.fetch_add(1);
    EXPECT_EQ(context, &gWaitCalls);
    EXPECT_NE(object, nullptr);
    EXPECT_EQ(timeout, 1234u);
    return 5;
}

} // namespace

TEST_F(QueueTest, WaitingRemoveWithZeroTimeoutReportsEmptyAtOnce)
{
    LF_ATTRIBUTES attributes = MakeAttributes(16, 32, LF_REMOVE_MAY_WAIT | LF_ADD_MAY_WAIT);
    attributes.dwRemoveTimeout = 0;
    attributes.dwFlags |= LF_REMOVE_WAIT_ALERTABLE; // keeps the wait copy
    Create(&attributes);
    const auto start = std::chrono::steady_clock::now();
    // A zero timeout reports LF_E_EMPTY, whereas a wait that really ran out reports LF_E_TIMEOUT,
    // as the next test shows.
    EXPECT_EQ(LfQueueRemove(m_queue, nullptr), LF_E_EMPTY);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST_F(QueueTest, WaitsThatRunOutOfTimeReturnTheTimeout)
{
    LF_ATTRIBUTES attributes = MakeAttributes(16, 3, LF_REMOVE_MAY_WAIT | LF_ADD_MAY_WAIT);
    attributes.dwRemoveTimeout = 20;
    attributes.dwAddTimeout = 20;
    Create(&attributes);
    EXPECT_EQ(LfQueueRemove(m_queue, nullptr), LF_E_TIMEOUT);
    // Three nodes hold two values; the third add waits its 20 milliseconds and ends the loop.
    EXPECT_EQ(AddUntilFull(10), 2);
    EXPECT_EQ(LfQueueAdd(m_queue, 5), LF_E_TIMEOUT);
    EXPECT_EQ(Drain(), Sequence(1, 2)) << "the timed-out add left nothing behind";
    EXPECT_EQ(AddUntilFull(10), 2) << "and gave its room back";
}

TEST_F(QueueTest, WaitCallbackResultEndsTheOperation)
{
    LF_ATTRIBUTES attributes = MakeAttributes(16, 0, LF_REMOVE_MAY_WAIT);
    attributes.pfnRemoveWait = &RefuseWait;
    attributes.pRemoveWaitContext = &gWaitCalls;
    attributes.dwRemoveTimeout = 1234;
    Create(&attributes);
    gWaitCalls = 0;
    EXPECT_EQ(LfQueueRemove(m_queue, nullptr), LfCode(0x80070005u));
    // Exactly one call: the refusal ended the remove instead of sending it round to wait again.
    EXPECT_EQ(gWaitCalls.load(), 1);
    LfQueueAdd(m_queue, 3);
    LfValue value = 0;
    EXPECT_EQ(LfQueueRemove(m_queue, &value), S_OK);
    EXPECT_EQ(value, 3u);
}
