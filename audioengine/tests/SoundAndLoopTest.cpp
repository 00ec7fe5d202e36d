/*
 * Covers the sample source that reads from a finished sound and the loop source wrapped around it.
 * The sounds count upward, frame i holding i, so any sample read back tells which source frame it
 * came from. LoopOverCounting stacks loop over source over sound, and the tests read across the
 * loop points, checking both the samples and the jumps reported to the Jumps callback. The last
 * test goes the other way and builds a sound out of a source.
 */
#include "audioengine/tests/AudTestSupport.h"

namespace
{

using audtest::EngineTest;

TEST_F(EngineTest, SoundSourceReadsToItsEnd)
{
    AudSound* sound = audtest::CountingSound(1000);
    AudSampleSource* source = AudSampleSourceCreateSound(sound);
    AudSoundRelease(sound);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(AudSampleSourceFlags(source), 3);
    // One frame past the length is refused.
    EXPECT_EQ(AudSampleSourceSeek(source, 1001), -1);
    EXPECT_EQ(AudSampleSourceSeek(source, 990), 0);
    std::int16_t frames[64];
    // Of the 64 frames asked for only 990 to 999 are left, so the read comes back short with 10.
    // Reads after that return 0.
    EXPECT_EQ(AudSampleSourceRead(source, frames, 64, nullptr, nullptr), 10);
    EXPECT_EQ(frames[0], 990);
    EXPECT_EQ(AudSampleSourceEnd(source), 1);
    EXPECT_EQ(AudSampleSourceRead(source, frames, 64, nullptr, nullptr), 0);
    std::int32_t total = 0;
    EXPECT_EQ(AudSampleSourceTell(source, &total), 1000);
    EXPECT_EQ(total, 1000);
    AudSampleSourceRelease(source);
}

// Records the loop callback's calls in order: the frames delivered since the start of the read,
// then the signed move of the source position. The context pointer must be the Jumps object
// itself.
struct Jumps
{
    std::vector<std::pair<std::int32_t, std::int32_t>> seen;
    static void Record(std::int32_t soFar, std::int32_t jump, void* context)
    {
        static_cast<Jumps*>(context)->seen.emplace_back(soFar, jump);
    }
};

// Each layer holds on to the one below, so the local references are dropped at once and releasing
// the returned loop lets go of the whole stack. A trigger of -1 stands for the end of the sound; a
// target of -1 means no loop.
AudSampleSource* LoopOverCounting(int frames, std::int32_t trigger, std::int32_t target)
{
    AudSound* sound = audtest::CountingSound(frames);
    AudSampleSource* inner = AudSampleSourceCreateSound(sound);
    AudSoundRelease(sound);
    AudSampleSource* loop = AudSampleSourceCreateLoop(inner);
    AudSampleSourceRelease(inner);
    AudLoopSourceSetRange(loop, trigger, target);
    return loop;
}

TEST_F(EngineTest, LoopOverTheWholeSoundRepeatsIt)
{
    AudSampleSource* loop = LoopOverCounting(1000, -1, 0);
    std::vector<std::int16_t> out(2500);
    Jumps jumps;
    EXPECT_EQ(AudSampleSourceRead(loop, out.data(), 2500, Jumps::Record, &jumps), 2500);
    EXPECT_EQ(AudLoopSourceGetCount(loop), 2);
    // 2500 frames are two full passes and half of a third, so there are jumps after 1000 and 2000
    // frames. The first number keeps counting across jumps and does not restart with each pass.
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected{{1000, -1000}, {2000, -1000}};
    EXPECT_EQ(jumps.seen, expected);
    for (int i = 0; i < 2500; ++i)
        ASSERT_EQ(out[i], i % 1000) << i;
    EXPECT_EQ(AudSampleSourceEnd(loop), 0);
    AudSampleSourceRelease(loop);
}

TEST_F(EngineTest, LoopRangesThatDoNotLoop)
{
    struct Case
    {
        const char* what;
        int frames;
        std::int32_t trigger;
        std::int32_t target;
        std::int32_t expected;
    };
    // Each read asks for 2500 frames, so a loop that did run would return more than the expected
    // count. With target equal to trigger a lap would have no length; the source then plays
    // straight through 500 to its end.
    const Case cases[] = {
        {"no range reads like the inner source", 1000, -1, -1, 1000},
        {"an empty inner source ends", 0, -1, 0, 0},
        {"a target at the trigger ends", 1000, 500, 500, 1000},
        {"a trigger past the end never loops", 1000, 1500, 0, 1000},
    };
    for (const Case& c : cases)
    {
        AudSampleSource* loop = LoopOverCounting(c.frames, c.trigger, c.target);
        std::vector<std::int16_t> out(2500);
        Jumps jumps;
        EXPECT_EQ(AudSampleSourceRead(loop, out.data(), 2500, Jumps::Record, &jumps), c.expected) << c.what;
        EXPECT_TRUE(jumps.seen.empty()) << c.what;
        AudSampleSourceRelease(loop);
    }
}

TEST_F(EngineTest, LoopInsideTheSoundJumpsBackToItsTarget)
{
    AudSampleSource* loop = LoopOverCounting(1000, 300, 100);
    std::vector<std::int16_t> out(700);
    Jumps jumps;
    EXPECT_EQ(AudSampleSourceRead(loop, out.data(), 700, Jumps::Record, &jumps), 700);
    EXPECT_EQ(out[299], 299);
    EXPECT_EQ(out[300], 100);
    EXPECT_EQ(out[500], 100);
    // Jumps fall after 300, 500 and 700 frames, as each lap from 100 to 300 is 200 long. The third
    // is taken on reaching the trigger, even though the read wants nothing more after it.
    EXPECT_EQ(jumps.seen.size(), 3u);
    EXPECT_EQ(jumps.seen[0], std::make_pair(300, -200));
    AudLoopSourceDisable(loop);
    EXPECT_EQ(AudLoopSourceGetCount(loop), 0);
    AudSampleSourceRelease(loop);
}

// A source that reports no total and no end is read in chunks until it delivers nothing.
TEST_F(EngineTest, SoundFromASourceWithoutTellIsReadInChunks)
{
    AudSound* sound = audtest::CountingSound(5000, 1, 1000);
    AudSampleSource* inner = AudSampleSourceCreateSound(sound);
    AudSoundRelease(sound);
    // Takes away the total but leaves the source readable, so the length of the copy can only come
    // from the reads.
    inner->tell = nullptr;
    AudSound* copy = AudSoundCreateFromSampleSource(inner);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(AudSoundGetFrames(copy), 5000);
    AudSoundRelease(copy);
    AudSampleSourceRelease(inner);
}

} // namespace
