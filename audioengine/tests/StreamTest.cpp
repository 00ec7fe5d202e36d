#include "audioengine/tests/AudTestSupport.h"

namespace
{

class StreamTest : public audtest::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_streams = AudStreamManagerCreate();
    }
    void TearDown() override
    {
        AudStreamManagerDestroy(m_streams);
        EngineTest::TearDown();
    }
    // A mono sound of `frames` frames (frame i holds i) behind an optional loop.
    AudSampleSource* CountingInner(int frames, bool loop)
    {
        AudSound* sound = audtest::CountingSound(frames);
        AudSampleSource* inner = AudSampleSourceCreateSound(sound);
        AudSoundRelease(sound);
        if (!loop)
            return inner;
        AudSampleSource* looped = AudSampleSourceCreateLoop(inner);
        AudSampleSourceRelease(inner);
        AudLoopSourceSetRange(looped, -1, 0);
        return looped;
    }
    AudStreamManager* m_streams = nullptr;
};

TEST_F(StreamTest, FirstFillStartsAtFrameZero)
{
    AudSampleSource* inner = CountingInner(100, false);
    AudSampleSourceSeek(inner, 60);
    AudSampleSource* stream = AudSampleSourceCreateStream(m_streams, inner, 8);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(AudSampleSourceReady(stream, 1), 0);
    AudStreamManagerBuffer(m_streams);
    std::int16_t out[8] = {};
    // A ring of 8 frames: asking for more than is buffered gives what there is.
    EXPECT_EQ(AudSampleSourceRead(stream, out, 3, nullptr, nullptr), 3);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 2);
    EXPECT_EQ(AudSampleSourceRead(stream, out, 8, nullptr, nullptr), 5);
    EXPECT_EQ(AudSampleSourceRead(stream, out, 8, nullptr, nullptr), 0);
    EXPECT_EQ(AudSampleSourceTell(stream, nullptr), 8);
    AudSampleSourceRelease(stream);
    AudSampleSourceRelease(inner);
    // The manager drops the link of a stream that is gone on its next pass.
    AudStreamManagerBuffer(m_streams);
    EXPECT_TRUE(AudListIsEmpty(&m_streams->head));
}

TEST_F(StreamTest, ReadyNeedsMoreThanHalfTheBuffer)
{
    AudSampleSource* inner = CountingInner(4, false);
    EXPECT_EQ(AudBufferedStreamCreate(m_streams, inner, 12), nullptr);
    AudBufferedStream* stream = AudBufferedStreamCreate(m_streams, inner, 16);
    AudSampleSourceRelease(inner);
    ASSERT_NE(stream, nullptr);
    // Four 2-byte frames in a 16-byte ring: exactly half.
    AudBufferedStreamBuffer(stream);
    EXPECT_EQ(AudRingBufferUsed(stream->ring), 8u);
    EXPECT_EQ(stream->endFlag.load(), 1);
    EXPECT_EQ(AudBufferedStreamReady(stream, 1), 1); // the end makes it ready
    stream->endFlag = 0;
    EXPECT_EQ(AudBufferedStreamReady(stream, 1), 0);
    EXPECT_EQ(AudBufferedStreamEnd(stream), 0);
    AudBufferedStreamRelease(stream);
}

// A looping inner source jumps back inside the buffered frames: the reader's position follows the
// jump only once it has consumed the frames before it.
TEST_F(StreamTest, TellFollowsLoopJumpsWhenTheReaderReachesThem)
{
    AudSampleSource* loop = CountingInner(1000, true);
    AudSampleSource* stream = AudSampleSourceCreateStream(m_streams, loop, 2048);
    AudSampleSourceRelease(loop);
    AudBufferedStreamSeek(static_cast<AudBufferedStream*>(stream->context), 400);
    AudStreamManagerBuffer(m_streams);
    EXPECT_EQ(AudSampleSourceReady(stream, 512), 1);
    std::vector<std::int16_t> out(600);
    EXPECT_EQ(AudSampleSourceRead(stream, out.data(), 599, nullptr, nullptr), 599);
    EXPECT_EQ(AudSampleSourceTell(stream, nullptr), 999);
    EXPECT_EQ(AudSampleSourceRead(stream, out.data(), 1, nullptr, nullptr), 1);
    // 400 + 600 - 1000: the jump applied.
    EXPECT_EQ(AudSampleSourceTell(stream, nullptr), 0);
    EXPECT_EQ(AudSampleSourceRead(stream, out.data(), 5, nullptr, nullptr), 5);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(AudSampleSourceTell(stream, nullptr), 5);
    // A seek request answers at once and is carried out by the next fill.
    EXPECT_EQ(AudSampleSourceSeek(stream, 10), 0);
    EXPECT_EQ(AudSampleSourceTell(stream, nullptr), 10);
    AudStreamManagerBuffer(m_streams);
    AudSampleSourceRead(stream, out.data(), 1, nullptr, nullptr);
    EXPECT_EQ(out[0], 10);
    std::int32_t total = 0;
    EXPECT_EQ(AudSampleSourceTell(stream, &total), 11);
    EXPECT_EQ(total, 1000);
    AudSampleSourceRelease(stream);
}

// An inner source that delivers nothing without reaching its end must not hold the stream thread.
TEST_F(StreamTest, ZeroLengthLoopDoesNotSpinTheFill)
{
    AudSampleSource* empty = CountingInner(0, true);
    AudSampleSource* stream = AudSampleSourceCreateStream(m_streams, empty, 64);
    AudSampleSourceRelease(empty);
    AudStreamManagerBuffer(m_streams);
    EXPECT_EQ(AudSampleSourceEnd(stream), 1);
    AudSampleSourceRelease(stream);
}

} // namespace
