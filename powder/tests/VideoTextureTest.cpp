// The video texture's clock: how each play mode folds a time into the clip, which frame a time shows
// going either way, and clips with no length or a single frame.

#include "powder/VideoTexture.h"
#include "powder/App/GameManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// A clip of 1 s at 10 frames per second: frames 0..10.
void MakeClip(CVideoTexture& clip, int nMode)
{
    // Eleven frames have ten gaps of 0.1 s between them, so frame 10 falls exactly on the end at
    // 1.0 s and frame 3 on 0.3 s.
    clip.m_fDuration = 1.0f;
    clip.m_fFramesPerSecond = 10.0f;
    clip.m_nFrameCount = 11;
    clip.Play(nMode);
    // Six frame steps of 1/60 s: a clock step of 0.1 s.
    clip.SetSpeed(6.0f);
}

// Ping-pong repeats every 2 s and mirrors the second half: 1.25 becomes 2 - 1.25 = 0.75 going
// back, and 3.5 leaves 1.5, which becomes 0.5 going back. 4.0 lands on 0 still going back, while a
// negative time is held at 0 going forwards. A loop wraps, so -0.25 becomes 0.75; playing once
// holds the time between 0 and 1.
TEST(VideoTextureClock, SetTimeFoldsPingPongAndWrapsLoops)
{
    struct TCase
    {
        int mode;
        float time;
        float expected;
        // Expected m_bForward: 1 when the clip runs towards its end, 0 when it runs back.
        int forward;
    };
    const TCase cases[] = {
        {VT_PLAY_PINGPONG, 0.25f, 0.25f, 1}, {VT_PLAY_PINGPONG, 1.25f, 0.75f, 0},
        {VT_PLAY_PINGPONG, 2.25f, 0.25f, 1}, {VT_PLAY_PINGPONG, 3.5f, 0.5f, 0},
        {VT_PLAY_PINGPONG, 4.0f, 0.0f, 0},   {VT_PLAY_PINGPONG, -1.0f, 0.0f, 1},
        {VT_PLAY_LOOP, 2.25f, 0.25f, 1},     {VT_PLAY_LOOP, -0.25f, 0.75f, 1},
        {VT_PLAY_ONCE, 2.25f, 1.0f, 1},      {VT_PLAY_ONCE, -0.5f, 0.0f, 1},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " time " << c.time);
        // A new clip for each case, so the direction left by one cannot colour the next.
        CVideoTexture clip;
        MakeClip(clip, c.mode);
        clip.SetTime(c.time);
        EXPECT_FLOAT_EQ(c.expected, clip.GetTime());
        EXPECT_EQ(c.forward, clip.m_bForward);
    }
}

TEST(VideoTextureClock, PingPongTurnsAtBothEndsAndRoundsTheFrameTheWayItRuns)
{
    CVideoTexture clip;
    MakeClip(clip, VT_PLAY_PINGPONG);
    clip.SetTime(0.95f);
    // 0.95 + 0.1 = 1.05 passes the end by 0.05 and is mirrored to 0.95, now going back. The time
    // reads the same as before, so only the direction and the frame show the turn.
    clip.Update(1);
    EXPECT_NEAR(0.95f, clip.GetTime(), 1e-5f);
    EXPECT_EQ(0, clip.m_bForward);
    EXPECT_EQ(10, clip.GetFrame()) << "9.5 rounded up going back";
    clip.SetTime(0.05f);
    // SetTime leaves a ping-pong clip going forwards at 0.05, so the direction is set after it.
    // The step then gives 0.05 - 0.1 = -0.05, mirrored to 0.05 going forwards.
    clip.m_bForward = 0;
    clip.Update(1);
    EXPECT_NEAR(0.05f, clip.GetTime(), 1e-5f);
    EXPECT_EQ(1, clip.m_bForward);
    EXPECT_EQ(0, clip.GetFrame()) << "0.5 rounded down going forwards";
}

TEST(VideoTextureClock, ALoopWrapsAndSaysSo)
{
    CVideoTexture clip;
    MakeClip(clip, VT_PLAY_LOOP);
    clip.SetTime(0.5f);
    // 0.5 + 0.1 stays inside the clip, so the flag stays 0; from 0.95 the step reaches 1.05, wraps
    // to 0.05 and sets it.
    clip.Update(1);
    EXPECT_EQ(0, clip.m_bLooped);
    clip.SetTime(0.95f);
    clip.Update(1);
    EXPECT_NEAR(0.05f, clip.GetTime(), 1e-5f);
    EXPECT_EQ(1, clip.m_bLooped);
    EXPECT_EQ(0, clip.GetFrame());
    // Starting the clip again clears the flag, so it speaks only of the current play.
    clip.Play(VT_PLAY_LOOP);
    EXPECT_EQ(0, clip.m_bLooped);
}

TEST(VideoTextureClock, TimeToFrameRoundsDownForwardsUpBackwardsAndStaysInTheClip)
{
    CVideoTexture clip;
    MakeClip(clip, VT_PLAY_ONCE);
    struct TCase
    {
        float time;
        int forward;
        int frame;
    };
    // 0.55 s is frame 5.5, which gives 5 forwards and 6 backwards. 0.5 s falls exactly on frame 5
    // and must not be rounded up to 6. Times outside the clip are held at frames 10 and 0.
    for (const TCase& c :
         {TCase{0.55f, 1, 5}, TCase{0.55f, 0, 6}, TCase{0.5f, 0, 5}, TCase{7.0f, 1, 10}, TCase{-1.0f, 0, 0}})
    {
        clip.m_bForward = c.forward;
        EXPECT_EQ(c.frame, clip.TimeToFrame(c.time)) << c.time << (c.forward ? " forwards" : " backwards");
    }
    EXPECT_FLOAT_EQ(0.3f, clip.FrameToTime(3));
    EXPECT_EQ(1, clip.SetFrame(4));
    EXPECT_FLOAT_EQ(0.4f, clip.GetTime());
}

TEST(VideoTextureClock, ClipsWithoutLengthOrWithOneFrameStayAtTimeZero)
{
    for (int mode : {VT_PLAY_ONCE, VT_PLAY_PINGPONG, VT_PLAY_LOOP})
    {
        SCOPED_TRACE(mode);
        CVideoTexture still;
        MakeClip(still, mode);
        // Set after MakeClip, which gives the clip its length of 1 s. With no length there is
        // nothing to fold or wrap by, so the time has to be exactly 0 in every mode.
        still.m_fDuration = 0.0f;
        still.SetTime(3.0f);
        EXPECT_EQ(0.0f, still.GetTime());
        still.Update(1);
        EXPECT_EQ(0.0f, still.GetTime());
        EXPECT_EQ(0, still.GetFrame());

        CVideoTexture single;
        MakeClip(single, mode);
        // One frame has no gap to the next, so a time worked out as frame / (count - 1) would be 0
        // / 0. The NaN check below guards against that getting into the clock.
        single.m_nFrameCount = 1;
        EXPECT_EQ(0.0f, single.FrameToTime(0));
        EXPECT_EQ(1, single.SetFrame(0));
        EXPECT_EQ(0.0f, single.GetTime());
        single.Update(1);
        EXPECT_FALSE(std::isnan(single.GetTime()));
        EXPECT_EQ(0, single.GetFrame());

        CVideoTexture empty;
        MakeClip(empty, mode);
        // With no frames at all, SetFrame refuses, but TimeToFrame still answers 0.
        empty.m_nFrameCount = 0;
        EXPECT_EQ(0, empty.SetFrame(2));
        EXPECT_EQ(0, empty.TimeToFrame(0.5f));
    }
}

TEST(VideoTextureClock, APausedClockStandsAndTheGameClockIsNoted)
{
    CGameManager manager;
    manager.m_fTotalTime = 12.5f;
    // Set before MakeClip, because starting the clip is what notes the game's total time. The
    // manager is a local, so the global is cleared again before the test ends.
    gGlobalGameManager = &manager;
    CVideoTexture clip;
    MakeClip(clip, VT_PLAY_ONCE);
    EXPECT_EQ(12.5f, clip.m_fClockTime);
    clip.SetTime(0.3f);
    clip.Pause();
    clip.Update(1);
    EXPECT_FLOAT_EQ(0.3f, clip.GetTime());
    clip.Resume();
    // The clip is running again here, so it is the argument 0 that keeps the time at 0.3; the next
    // call with 1 moves it by one step to 0.4.
    clip.Update(0);
    EXPECT_FLOAT_EQ(0.3f, clip.GetTime()) << "no advance asked";
    clip.Update(1);
    EXPECT_NEAR(0.4f, clip.GetTime(), 1e-5f);
    EXPECT_EQ(4, clip.GetFrame());
    gGlobalGameManager = nullptr;
}

TEST(VideoTexture, WithoutADeviceNothingIsDescribedOrCreated)
{
    CVideoTexture clip;
    EXPECT_EQ(0, clip.Describe2D(String("VT"), 64, 32, D3DFMT_A8R8G8B8, 0, 0, 0));
    EXPECT_EQ(0, clip.Create());
    EXPECT_EQ(0, clip.SaveToFile(String("unused.dds")));
    EXPECT_EQ(0, clip.DescribeFromFile(String("no/such/file.dds"), 0, 0));
    // Binding to no device with no texture only has to return; there is no result to check.
    clip.Bind(nullptr);
    EXPECT_EQ(1, clip.OnLostDevice());
}

} // namespace
