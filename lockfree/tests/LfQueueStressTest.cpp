#include "lockfree/LfQueue.h"
#include "lockfree/tests/LfStressHarness.h"
#include "lockfree/tests/LfTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace lockfree;
using lockfree::testing::MakeAttributes;
using lockfree::testing::RunExactlyOnce;
using lockfree::testing::StressConfig;

namespace
{

struct QueueCase
{
    const char* name;
    std::int32_t blockSize;
    std::int32_t maxCount;
    std::uint32_t flags;
    StressConfig config;
};

void RunQueueCase(const QueueCase& c)
{
    LF_ATTRIBUTES attributes = MakeAttributes(c.blockSize, c.maxCount, c.flags);
    attributes.dwRemoveTimeout = (c.flags & LF_REMOVE_MAY_WAIT) != 0 ? 50 : 0;
    attributes.dwAddTimeout = (c.flags & LF_ADD_MAY_WAIT) != 0 ? 50 : 0;
    LF_HANDLE queue = nullptr;
    ASSERT_EQ(LfQueueCreate(&attributes, &queue), S_OK);
    RunExactlyOnce(
        c.config, [&](LfValue value) { return LfQueueAdd(queue, value) == S_OK; },
        [&](LfValue& value) { return LfQueueRemove(queue, &value) == S_OK; });
    EXPECT_EQ(LfQueueIsEmpty(queue), 1);
    LfQueueDestroy(queue);
}

} // namespace

const QueueCase kQueueCases[] = {
    // Small rings: constant closing, linking and reuse of rings.
    {"Unbounded16SlotRings4x4", 16, 0, 0, {4, 4, 20000, true}},
    {"Unbounded256SlotRings2x2", 256, 0, 0, {2, 2, 30000, true}},
    // The worker pool's queue: one ring that fills up.
    {"Bounded129OneRing3x3", 129, 129, 0, {3, 3, 20000, true}},
    // Bounded over several rings: counted room.
    {"Bounded100In16SlotRings4x2", 16, 100, 0, {4, 2, 20000, true}},
    {"WaitingAddsAndRemoves3x3", 16, 20, LF_ADD_MAY_WAIT | LF_REMOVE_MAY_WAIT, {3, 3, 10000, true}},
    {"SpinningWaits2x4", 16, 0, LF_REMOVE_MAY_WAIT | LF_SPIN_BEFORE_REMOVE_WAIT, {2, 4, 10000, true}},
    // More threads than processors on one position: claims are lost and backed off all the time, and
    // takers poll an empty head ring while adders close it and link the next.
    {"CollidingClaims8x8In16SlotRings", 16, 0, 0, {8, 8, 10000, true}},
    {"CollidingClaims6x6OneBoundedRing", 129, 129, 0, {6, 6, 10000, true}},
    // Four adders on rings of their own, four takers that meet on the same rings, give way to each
    // other and move on: a value lost or taken twice on the way shows here.
    {"TakersMeetingOnAddersRings4x4", 256, 0, 0, {4, 4, 50000, true}},
    {"TakersMeetingOnSmallRings4x4", 16, 0, 0, {4, 4, 30000, true}},
    {"TakersMeetingBounded4x4", 16, 64, 0, {4, 4, 20000, true}},
};

class QueueStress : public ::testing::TestWithParam<QueueCase>
{
};

TEST_P(QueueStress, EveryValueIsDeliveredExactlyOnceInProducerOrder)
{
    RunQueueCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Configurations, QueueStress, ::testing::ValuesIn(kQueueCases),
                         [](const ::testing::TestParamInfo<QueueCase>& param) { return param.param.name; });

TEST(QueueWaits, WaitingAddSleepsUntilARemoveMakesRoom)
{
    LF_ATTRIBUTES attributes = MakeAttributes(16, 2, LF_ADD_MAY_WAIT);
    attributes.dwAddTimeout = LF_INFINITE;
    LF_HANDLE queue = nullptr;
    ASSERT_EQ(LfQueueCreate(&attributes, &queue), S_OK);
    ASSERT_EQ(LfQueueAdd(queue, 1), S_OK);
    std::atomic<bool> added{false};
    std::thread adder(
        [&]
        {
            EXPECT_EQ(LfQueueAdd(queue, 2), S_OK);
            added.store(true);
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(added.load());
    LfValue value = 0;
    ASSERT_EQ(LfQueueRemove(queue, &value), S_OK);
    adder.join();
    EXPECT_TRUE(added.load());
    ASSERT_EQ(LfQueueRemove(queue, &value), S_OK);
    EXPECT_EQ(value, 2u);
    LfQueueDestroy(queue);
}

TEST(QueueWaits, WaitingRemoveWakesForAnAdd)
{
    LF_ATTRIBUTES attributes = MakeAttributes(16, 0, LF_REMOVE_MAY_WAIT);
    attributes.dwRemoveTimeout = LF_INFINITE;
    LF_HANDLE queue = nullptr;
    ASSERT_EQ(LfQueueCreate(&attributes, &queue), S_OK);
    std::thread remover(
        [&]
        {
            LfValue value = 0;
            EXPECT_EQ(LfQueueRemove(queue, &value), S_OK);
            EXPECT_EQ(value, 42u);
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(LfQueueAdd(queue, 42), S_OK);
    remover.join();
    LfQueueDestroy(queue);
}
