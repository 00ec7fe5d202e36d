/*
 * Checks the stack's exact results on a single thread: last in, first out order, limits, growth,
 * enumeration and refused handles. The fixture holds one stack that its helpers fill and empty and
 * its destructor destroys. Tests that try several settings or mix handle kinds manage their own
 * handles. Unlike the queue, a stack holds as many values as its node limit.
 */
#include "lockfree/LfStack.h"
#include "lockfree/LfQueue.h"
#include "lockfree/tests/LfTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lockfree;
using lockfree::testing::MakeAttributes;

namespace
{

class StackTest : public ::testing::Test
{
protected:
    ~StackTest() override { LfStackDestroy(m_stack); }
    void Create(const LF_ATTRIBUTES* attributes) { ASSERT_EQ(LfStackCreate(attributes, &m_stack), S_OK); }
    // Pushes 1, 2, 3 and so on until a push fails or the limit is reached; the limit is what ends
    // it on an unbounded stack. Numbering restarts at 1 on each call.
    int PushUntilFull(int limit)
    {
        int pushed = 0;
        while (pushed < limit && LfStackPush(m_stack, static_cast<LfValue>(pushed + 1)) == S_OK)
        {
            ++pushed;
        }
        return pushed;
    }
    std::vector<LfValue> PopAll()
    {
        std::vector<LfValue> values;
        LfValue value = 0;
        while (LfStackPop(m_stack, &value) == S_OK)
        {
            values.push_back(value);
        }
        return values;
    }

    LF_HANDLE m_stack = nullptr;
};

} // namespace

TEST_F(StackTest, ValuesComeOutInReverseOrder)
{
    Create(nullptr);
    for (LfValue i = 1; i <= 100; ++i)
    {
        ASSERT_EQ(LfStackPush(m_stack, i), S_OK);
    }
    const std::vector<LfValue> values = PopAll();
    ASSERT_EQ(values.size(), 100u);
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        // 100 was pushed last, so it is at index 0, and 1 is at index 99.
        EXPECT_EQ(values[i], 100 - i);
    }
}

TEST_F(StackTest, ZeroIsAnOrdinaryValue)
{
    // A pop that meant "empty" by the value 0 would lose a pushed 0.
    Create(nullptr);
    ASSERT_EQ(LfStackPush(m_stack, 0), S_OK);
    EXPECT_EQ(LfStackIsEmpty(m_stack), 0);
    LfValue value = 99;
    EXPECT_EQ(LfStackPop(m_stack, &value), S_OK);
    EXPECT_EQ(value, 0u);
    // Set again because the successful pop overwrote it with 0; otherwise an untouched value could
    // not be told from a written one.
    value = 99;
    EXPECT_EQ(LfStackPop(m_stack, &value), LF_E_EMPTY);
    EXPECT_EQ(value, 99u) << "an empty pop leaves the out value alone";
    EXPECT_EQ(LfStackIsEmpty(m_stack), 1);
}

TEST(StackLimits, SixteenNodesHoldSixteenValuesWithAndWithoutRoomSemaphore)
{
    // MakeAttributes leaves the add timeout at zero, so even with LF_ADD_MAY_WAIT the push onto a
    // full stack returns LF_E_FULL rather than a timeout.
    for (std::uint32_t flags : {0u, LF_ADD_MAY_WAIT})
    {
        LF_ATTRIBUTES attributes = MakeAttributes(16, 16, flags);
        LF_HANDLE stack = nullptr;
        ASSERT_EQ(LfStackCreate(&attributes, &stack), S_OK);
        for (LfValue i = 0; i < 16; ++i)
        {
            ASSERT_EQ(LfStackPush(stack, i), S_OK) << "flags " << flags;
        }
        EXPECT_EQ(LfStackPush(stack, 16), LF_E_FULL) << "flags " << flags;
        ASSERT_EQ(LfStackPop(stack, nullptr), S_OK);
        EXPECT_EQ(LfStackPush(stack, 17), S_OK) << "flags " << flags;
        LfStackDestroy(stack);
    }
}

TEST_F(StackTest, GrowsByBlocksWithoutALimit)
{
    const LF_ATTRIBUTES attributes = MakeAttributes(16, 0);
    Create(&attributes);
    std::int64_t before = 0;
    LfStackGetMemorySize(m_stack, &before);
    EXPECT_EQ(PushUntilFull(16), 16);
    std::int64_t after = 0;
    LfStackGetMemorySize(m_stack, &after);
    EXPECT_EQ(after, before) << "the first block holds sixteen values";
    // These come on top of the sixteen already there, so the stack ends with 1016 values and must
    // have grown.
    EXPECT_EQ(PushUntilFull(1000), 1000);
    LfStackGetMemorySize(m_stack, &after);
    EXPECT_GT(after, before);
}

namespace
{

// Always returns 0, so the walk is never cut short.
LfResult CollectStack(void* context, LfValue value, void*)
{
    static_cast<std::vector<LfValue>*>(context)->push_back(value);
    return 0;
}

} // namespace

TEST_F(StackTest, EnumerateWalksFromTheTop)
{
    Create(nullptr);
    for (LfValue i = 1; i <= 3; ++i)
    {
        LfStackPush(m_stack, i);
    }
    std::vector<LfValue> values;
    EXPECT_EQ(LfStackEnumerate(m_stack, &values, &CollectStack), S_OK);
    EXPECT_EQ(values, (std::vector<LfValue>{3, 2, 1}));
}

TEST(StackHandles, BadHandlesAreRefused)
{
    LF_HANDLE queue = nullptr;
    ASSERT_EQ(LfQueueCreate(nullptr, &queue), S_OK);
    LF_HANDLE stack = nullptr;
    ASSERT_EQ(LfStackCreate(nullptr, &stack), S_OK);
    LfStackDestroy(stack);
    // Null, a live handle of the wrong kind and a destroyed stack must all be refused the same
    // way.
    for (LF_HANDLE bad : {LF_HANDLE{nullptr}, queue, stack})
    {
        std::int64_t number = 0;
        EXPECT_EQ(LfStackPush(bad, 1), E_INVALIDARG);
        EXPECT_EQ(LfStackPop(bad, nullptr), E_INVALIDARG);
        EXPECT_EQ(LfStackIsEmpty(bad), 1);
        EXPECT_EQ(LfStackGetCount(bad, &number), E_INVALIDARG);
        EXPECT_EQ(LfStackGetMemorySize(bad, &number), E_INVALIDARG);
        // CollectStack would write through the null context, so the refusal has to come before any
        // callback.
        EXPECT_EQ(LfStackEnumerate(bad, nullptr, &CollectStack), E_INVALIDARG);
        EXPECT_EQ(LfStackDestroy(bad), 1);
    }
    // The destroy above returned 1 for the queue too, so only a working add proves that it was
    // left alone.
    EXPECT_EQ(LfQueueAdd(queue, 1), S_OK) << "destroying the queue as a stack did nothing";
    LfQueueDestroy(queue);
}
