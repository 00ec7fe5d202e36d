/*
 * Checks the order in which the priority queue hands out its pairs, and its rules for duplicates,
 * callbacks and limits. Tests on the PriorityQueueTest fixture create a queue, insert a few pairs
 * and compare what RemoveAllFirst drains with the full expected sequence, so a lost, extra or
 * misplaced pair shows up. The other two tests call the creation function directly, to look at
 * refused arguments and at the node limit.
 */
#include "lockfree/LfPriorityQueue.h"
#include "lockfree/tests/LfTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lockfree;
using lockfree::testing::MakeAttributes;

namespace
{

class PriorityQueueTest : public ::testing::Test
{
protected:
    // Cleans up even when an ASSERT leaves the test early.
    ~PriorityQueueTest() override { LfPriorityQueueDestroy(m_queue); }
    void Create(const LF_ATTRIBUTES* attributes, const LF_KEY_CALLBACKS* keys = nullptr)
    {
        ASSERT_EQ(LfPriorityQueueCreate(attributes, keys, &m_queue), S_OK);
    }
    // Takes from the front until a call fails, so it leaves the queue empty and the result holds
    // the exact order of removal.
    std::vector<LfValue> RemoveAllFirst()
    {
        std::vector<LfValue> values;
        LfValue value = 0;
        while (LfPriorityQueueRemoveFirst(m_queue, &value) == S_OK)
        {
            values.push_back(value);
        }
        return values;
    }

    LF_HANDLE m_queue = nullptr;
};

int Descending(LfKey a, LfKey b)
{
    // A negative result puts a first, so the larger key leads. Comparing instead of subtracting
    // avoids a difference that wraps.
    return a > b ? -1 : (a < b ? 1 : 0);
}

} // namespace

TEST_F(PriorityQueueTest, SmallestKeyFirstAndEqualKeysInInsertionOrder)
{
    Create(nullptr);
    ASSERT_EQ(LfPriorityQueueInsert(m_queue, 5, 50), S_OK);
    ASSERT_EQ(LfPriorityQueueInsert(m_queue, 1, 10), S_OK);
    ASSERT_EQ(LfPriorityQueueInsert(m_queue, 3, 30), S_OK);
    // The second pair with key 1 arrives last but must leave second, right behind 10 and ahead of
    // the larger keys.
    ASSERT_EQ(LfPriorityQueueInsert(m_queue, 1, 11), S_OK);
    EXPECT_EQ(RemoveAllFirst(), (std::vector<LfValue>{10, 11, 30, 50}));
    EXPECT_EQ(LfPriorityQueueIsEmpty(m_queue), 1);
}

TEST_F(PriorityQueueTest, UniqueKeysRefuseASecondInsertAndLeaveTheListAlone)
{
    const LF_ATTRIBUTES attributes = MakeAttributes(16, 0, LF_UNIQUE_KEYS);
    Create(&attributes);
    ASSERT_EQ(LfPriorityQueueInsert(m_queue, 3, 30), S_OK);
    // The queue has no limit, so LF_E_FULL here means a duplicate key. The drain below shows that
    // 31 was not stored.
    EXPECT_EQ(LfPriorityQueueInsert(m_queue, 3, 31), LF_E_FULL);
    ASSERT_EQ(LfPriorityQueueInsert(m_queue, 2, 20), S_OK);
    EXPECT_EQ(RemoveAllFirst(), (std::vector<LfValue>{20, 30}));
}

TEST_F(PriorityQueueTest, RemoveKeyTakesOnlyTheOldestPairOfThatKey)
{
    Create(nullptr);
    const LfValue pairs[][2] = {{4, 40}, {7, 70}, {7, 71}, {9, 90}};
    for (const auto& pair : pairs)
    {
        ASSERT_EQ(LfPriorityQueueInsert(m_queue, static_cast<LfKey>(pair[0]), pair[1]), S_OK);
    }
    LfValue value = 0;
    // Key 8 lies between stored keys, so the search passes both 7s and must give up at 9 without
    // taking it.
    EXPECT_EQ(LfPriorityQueueRemoveKey(m_queue, 8, &value), LF_E_EMPTY);
    EXPECT_EQ(LfPriorityQueueRemoveKey(m_queue, 7, &value), S_OK);
    EXPECT_EQ(value, 70u);
    // 71 is still there, so removing by key took one pair and not the whole group of equal keys.
    EXPECT_EQ(RemoveAllFirst(), (std::vector<LfValue>{40, 71, 90}));
}

TEST_F(PriorityQueueTest, CallerCompareDecidesTheOrder)
{
    LF_KEY_CALLBACKS keys{};
    keys.cbSize = sizeof(keys);
    keys.pfnCompare = &Descending;
    Create(nullptr, &keys);
    // The order 2, 9, 5 is neither rising nor falling, so plain insertion order cannot pass for
    // the caller's order.
    for (LfKey key : {2u, 9u, 5u})
    {
        LfPriorityQueueInsert(m_queue, key, key);
    }
    EXPECT_EQ(RemoveAllFirst(), (std::vector<LfValue>{9, 5, 2}));
}

TEST(PriorityQueueCreate, KeyBlockSizeIsChecked)
{
    LF_KEY_CALLBACKS keys{};
    keys.cbSize = 8;
    LF_HANDLE queue = nullptr;
    EXPECT_EQ(LfPriorityQueueCreate(nullptr, &keys, &queue), E_INVALIDARG);
    EXPECT_EQ(queue, nullptr);
    EXPECT_EQ(LfPriorityQueueInsert(nullptr, 1, 1), E_INVALIDARG);
    EXPECT_EQ(LfPriorityQueueIsEmpty(nullptr), 1);
}

TEST(PriorityQueueLimits, BoundedQueueCountsItsSentinel)
{
    const LF_ATTRIBUTES attributes = MakeAttributes(16, 16);
    LF_HANDLE queue = nullptr;
    ASSERT_EQ(LfPriorityQueueCreate(&attributes, nullptr, &queue), S_OK);
    int inserted = 0;
    // Runs until the first refusal, with keys cycling through 0, 1 and 2 so that equal keys count
    // towards the limit too.
    while (LfPriorityQueueInsert(queue, static_cast<LfKey>(inserted % 3), 1) == S_OK)
    {
        ++inserted;
    }
    // One of the 16 nodes is the queue's own sentinel, which leaves 15 for pairs.
    EXPECT_EQ(inserted, 15);
    ASSERT_EQ(LfPriorityQueueRemoveFirst(queue, nullptr), S_OK);
    EXPECT_EQ(LfPriorityQueueInsert(queue, 1, 1), S_OK) << "the removed node was freed";
    LfPriorityQueueDestroy(queue);
}
