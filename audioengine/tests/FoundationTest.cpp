/*
 * Covers the small parts the engine is built on: the ring buffer, the linked list, format
 * arithmetic, version and priority values, and threads. The ring tests set the read and write
 * counters directly to reach states that would otherwise take billions of bytes. The list test
 * pins the cleared links of a removed node, which other code can use to tell whether a node is in
 * a list.
 */
#include "audioengine/tests/AudTestSupport.h"

#include <cstring>
#include <limits>

namespace
{

using audtest::EngineTest;

class RingBufferTest : public EngineTest
{
};

TEST_F(RingBufferTest, OnlyPowerOfTwoSizesAreMade)
{
    // Zero, an odd size and a round decimal number are all refused. A power of two divides 2^32,
    // which keeps positions in the buffer continuous when the 32-bit counters wrap.
    for (std::uint32_t size : {0u, 3u, 6000u})
        EXPECT_EQ(AudRingBufferCreate(size), nullptr) << size;
    AudRingBuffer* ring = AudRingBufferCreate(4096);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(AudRingBufferFree(ring), 4096u);
    EXPECT_EQ(AudRingBufferDestroy(ring), 1);
}

TEST_F(RingBufferTest, WriteSpansSplitAtTheEnd)
{
    AudRingBuffer* ring = AudRingBufferCreate(8);
    // With 8 bytes, write 6 and read 2, there are 4 used and 4 free. Writing 4 takes bytes 6 and
    // 7, then 0 and 1, hence two spans.
    ring->write = 6;
    ring->read = 2;
    AudRingSpans spans{};
    ASSERT_EQ(AudRingBufferGetWriteSpans(ring, 4, &spans), 2);
    EXPECT_EQ(spans.first, ring->data + 6);
    EXPECT_EQ(spans.firstLength, 2u);
    EXPECT_EQ(spans.second, ring->data);
    EXPECT_EQ(spans.secondLength, 2u);
    // Five bytes are more than the four free, so no spans are given.
    EXPECT_EQ(AudRingBufferGetWriteSpans(ring, 5, &spans), -1);
    // The used bytes 2 to 5 do not cross the end, so one span is enough and the second is cleared.
    ASSERT_EQ(AudRingBufferGetReadSpans(ring, 4, &spans), 1);
    EXPECT_EQ(spans.first, ring->data + 2);
    EXPECT_EQ(spans.second, nullptr);
    EXPECT_EQ(spans.secondLength, 0u);
    AudRingBufferDestroy(ring);
}

// The counters run freely: bytes written across their wrap past 2^32 come out in order.
TEST_F(RingBufferTest, CountersWrapPast32Bits)
{
    AudRingBuffer* ring = AudRingBufferCreate(16);
    // This is 2^32 - 6, so the first 12 bytes carry the counter past the wrap to 6. The place in
    // the 16-byte buffer is 10 at first, so the same write also splits at the buffer's end.
    const std::uint32_t nearWrap = std::numeric_limits<std::uint32_t>::max() - 5;
    ring->write = nearWrap;
    ring->read = nearWrap;
    const char text[] = "wrapping bytes!";
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_EQ(AudRingBufferWrite(ring, text, 12), 1);
        EXPECT_EQ(AudRingBufferUsed(ring), 12u);
        EXPECT_EQ(AudRingBufferFree(ring), 4u);
        char out[12] = {};
        ASSERT_EQ(AudRingBufferRead(ring, out, 12), 1);
        EXPECT_EQ(std::memcmp(out, text, 12), 0);
        // Reading only copies; the space is freed here, when the read counter moves on.
        AudRingBufferConsume(ring, 12);
        EXPECT_EQ(AudRingBufferUsed(ring), 0u);
    }
    // Three rounds add 36 to 2^32 - 6, which leaves the counter at 30.
    EXPECT_LT(ring->write.load(), nearWrap);
    EXPECT_EQ(AudRingBufferRead(ring, nullptr, 1), -1);
    AudRingBufferDestroy(ring);
}

TEST_F(EngineTest, UnlinkClearsTheLinkAndKeepsTheRestInOrder)
{
    AudLink head{};
    AudLink a{}, b{}, c{};
    int da = 1, db = 2, dc = 3;
    AudListInit(&head);
    EXPECT_TRUE(AudListIsEmpty(&head));
    AudListLink(&head, &a, &da);     // front: a
    // A node is linked behind the one given, so linking behind head.prev, the last node, appends.
    AudListLink(head.prev, &c, &dc); // back: a c
    AudListLink(&a, &b, &db);        // behind a: a b c
    AudListUnlink(&b);
    EXPECT_EQ(b.next, nullptr);
    EXPECT_EQ(b.prev, nullptr);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(head.next, &a);
    EXPECT_EQ(a.next, &c);
    EXPECT_EQ(c.next, &head);
    EXPECT_EQ(head.prev, &c);
}

TEST_F(EngineTest, FormatsVersionAndPriorities)
{
    const AudFormat stereo{44100, 16, 2};
    EXPECT_EQ(AudFormatFrameSize(&stereo), 4);
    const AudFormat none{44100, 4, 2};
    // Four-bit samples do not fill a whole byte, so the frame size is 0, which marks an unusable
    // format.
    EXPECT_EQ(AudFormatFrameSize(&none), 0);
    EXPECT_FLOAT_EQ(AudFormatFramesToSeconds(&stereo, 22050), 0.5f);
    EXPECT_EQ(AudFormatSecondsToFrames(&stereo, 0.5f), 22050);
    // The frame count would not fit an integer, and 0 comes back instead of an overflowed number.
    EXPECT_EQ(AudFormatSecondsToFrames(&stereo, 1e30f), 0);
    // The result places the given version against 0.3.0: -1 when it is lower, 0 when equal, 1 when
    // higher.
    EXPECT_EQ(AudVersionCompare(0, 3, 0), 0);
    EXPECT_EQ(AudVersionCompare(0, 2, 9), -1);
    EXPECT_EQ(AudVersionCompare(1, 0, 0), 1);
    EXPECT_EQ(AudVersionCompare(0, 3, 1), 1);
    EXPECT_EQ(AudThreadPriorityValue(2), 1);
    EXPECT_EQ(AudThreadPriorityValue(1), -1);
    EXPECT_EQ(AudThreadPriorityValue(3), 2);
}

int SetFlag(void* context)
{
    *static_cast<int*>(context) = 7;
    return 0;
}

TEST_F(EngineTest, ThreadRunsOnlyAfterRunAndJoins)
{
    int flag = 0;
    AudThread* thread = AudThreadCreate(SetFlag, &flag, 2, 65536);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->priority, 2);
    // Gives a thread that wrongly started at creation time to set the flag before the check.
    AudThreadSleep(5);
    EXPECT_EQ(flag, 0);
    AudThreadRun(thread);
    AudThreadJoin(thread);
    EXPECT_EQ(flag, 7);
    AudThreadDestroy(thread);
    AudThread* never = AudThreadCreate(SetFlag, &flag, 0, 0);
    // Cleared from the 7 of the first thread, so that a run of the second would show.
    flag = 0;
    AudThreadDestroy(never);
    EXPECT_EQ(flag, 0);
}

} // namespace
