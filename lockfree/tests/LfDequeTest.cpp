/*
 * Checks the deque's contract from a single thread: which end each operation takes from, how
 * capacity and growth follow the attributes, and what creation, waiting and null handles return.
 * Capacity tests rely on one slot always staying free, so an array of 16 holds 15 values. Tests
 * that use the fixture leave destruction to it; the others destroy their deque themselves.
 */
#include "lockfree/LfDeque.h"
#include "lockfree/tests/LfTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace lockfree;
using lockfree::testing::MakeAttributes;

namespace
{

class DequeTest : public ::testing::Test
{
protected:
    // Also runs when Create failed or was never called, since destroying a null handle is
    // accepted.
    ~DequeTest() override { LfDequeDestroy(m_deque); }
    // A failed ASSERT leaves only this helper, not the test that called it.
    void Create(const LF_ATTRIBUTES* attributes) { ASSERT_EQ(LfDequeCreate(attributes, &m_deque), S_OK); }
    std::int64_t Memory()
    {
        std::int64_t bytes = 0;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(LfDequeGetMemorySize(m_deque, &bytes), S_OK);
        return bytes;
    }

    LF_HANDLE m_deque = nullptr;
};

} // namespace

TEST_F(DequeTest, OwnerPopsNewestAndThievesStealOldest)
{
    Create(nullptr);
    for (LfValue i = 1; i <= 3; ++i)
    {
        ASSERT_EQ(LfDequePush(m_deque, i), S_OK);
    }
    LfValue value = 0;
    std::vector<LfValue> popped;
    while (LfDequePop(m_deque, &value) == S_OK)
    {
        popped.push_back(value);
    }
    EXPECT_EQ(popped, (std::vector<LfValue>{3, 2, 1}));
    // Refilling the emptied deque also shows that it can be used again after running dry.
    for (LfValue i = 1; i <= 3; ++i)
    {
        LfDequePush(m_deque, i);
    }
    std::vector<LfValue> stolen;
    while (LfDequeSteal(m_deque, &value) == S_OK)
    {
        stolen.push_back(value);
    }
    EXPECT_EQ(stolen, (std::vector<LfValue>{1, 2, 3}));
    EXPECT_EQ(LfDequePop(m_deque, &value), LF_E_EMPTY);
}

TEST_F(DequeTest, SixteenSlotsHoldFifteenAndTheSixteenthGrowsTheArray)
{
    const LF_ATTRIBUTES attributes = MakeAttributes(16, 0);
    Create(&attributes);
    for (LfValue i = 0; i < 15; ++i)
    {
        ASSERT_EQ(LfDequePush(m_deque, i), S_OK);
    }
    // Fifteen values fill the first array, so memory measured here must rise with the next push.
    const std::int64_t before = Memory();
    ASSERT_EQ(LfDequePush(m_deque, 15), S_OK);
    EXPECT_GT(Memory(), before);
    LfValue value = 0;
    for (LfValue i = 0; i < 16; ++i)
    {
        ASSERT_EQ(LfDequeSteal(m_deque, &value), S_OK);
        EXPECT_EQ(value, i) << "values keep their order across the grow";
    }
}

TEST_F(DequeTest, ALimitOfTwiceTheBlockAtMostNeverGrows)
{
    // The limit of 16 is below twice the block size (32), so the array keeps its first size and
    // the sixteenth push is refused.
    const LF_ATTRIBUTES attributes = MakeAttributes(16, 16);
    Create(&attributes);
    for (LfValue i = 0; i < 15; ++i)
    {
        ASSERT_EQ(LfDequePush(m_deque, i), S_OK);
    }
    EXPECT_EQ(LfDequePush(m_deque, 15), LF_E_FULL);
    // A null pointer discards the stolen value; only the slot it frees matters here.
    ASSERT_EQ(LfDequeSteal(m_deque, nullptr), S_OK);
    EXPECT_EQ(LfDequePush(m_deque, 15), S_OK) << "the ring wraps";
}

TEST_F(DequeTest, GrowingStopsAtTheLimit)
{
    const LF_ATTRIBUTES attributes = MakeAttributes(16, 64);
    Create(&attributes);
    int pushed = 0;
    while (LfDequePush(m_deque, static_cast<LfValue>(pushed)) == S_OK)
    {
        ++pushed;
    }
    // 64 slots less the free one.
    EXPECT_EQ(pushed, 63);
}

TEST(DequeCreate, BlockSizeZeroIsOutOfMemoryAndOddSizesRoundUp)
{
    LF_ATTRIBUTES attributes = MakeAttributes(0, 0);
    LF_HANDLE deque = nullptr;
    EXPECT_EQ(LfDequeCreate(&attributes, &deque), E_OUTOFMEMORY);
    // A failed create must leave the handle null.
    EXPECT_EQ(deque, nullptr);
    attributes = MakeAttributes(5, 0);
    ASSERT_EQ(LfDequeCreate(&attributes, &deque), S_OK);
    // Seven values are what eight slots hold with one kept free, eight being 5 rounded up to a
    // power of two.
    for (LfValue i = 0; i < 7; ++i)
    {
        ASSERT_EQ(LfDequePush(deque, i), S_OK);
    }
    LfDequeDestroy(deque);
    attributes = MakeAttributes(16, 0);
    // A structure size that does not match is refused before anything is created.
    attributes.cbSize = 48;
    EXPECT_EQ(LfDequeCreate(&attributes, &deque), E_INVALIDARG);
}

TEST(DequeWait, AWaitingStealTimesOutOnAnEmptyDeque)
{
    LF_ATTRIBUTES attributes = MakeAttributes(16, 0, LF_REMOVE_MAY_WAIT);
    attributes.dwRemoveTimeout = 20;
    LF_HANDLE deque = nullptr;
    ASSERT_EQ(LfDequeCreate(&attributes, &deque), S_OK);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LfDequeSteal(deque, nullptr), LF_E_EMPTY);
    // The bound is a little under the 20 ms timeout to allow for timer granularity.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));
    // A thief emptied the deque, so the owner's event stays set: the wait still ends in time.
    ASSERT_EQ(LfDequePush(deque, 1), S_OK);
    ASSERT_EQ(LfDequeSteal(deque, nullptr), S_OK);
    const auto second = std::chrono::steady_clock::now();
    EXPECT_EQ(LfDequeSteal(deque, nullptr), LF_E_EMPTY);
    // The generous bound only has to tell a timed wait from one that hangs, even on a busy
    // machine.
    EXPECT_LT(std::chrono::steady_clock::now() - second, std::chrono::seconds(2));
    LfDequeDestroy(deque);
}

TEST(DequeHandles, BadHandlesAreRefused)
{
    EXPECT_EQ(LfDequePush(nullptr, 1), E_INVALIDARG);
    EXPECT_EQ(LfDequePop(nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(LfDequeSteal(nullptr, nullptr), E_INVALIDARG);
    // Destroy reports 1 even for a null handle.
    EXPECT_EQ(LfDequeDestroy(nullptr), 1);
}
