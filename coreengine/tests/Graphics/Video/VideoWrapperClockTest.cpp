/*
 * Checks how the ZVI video wrapper turns elapsed time into a frame number, and what it costs the
 * decoder to follow. Each test writes a small clip to disk, opens or preloads it, moves the clock
 * with Update, SetTime or SetFrame, then reads time, frame, direction and counters back. An
 * Update(1) moves the clock by 1/60 s, while Update(0) only brings the decoder to the current
 * time. The play mode has to be set after a successful open, because a closed wrapper refuses it.
 */
#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"
#include "coreengine/tests/Graphics/GraphicsDeviceFixture.h"
#include "testkit/VideoTestClips.h"

#include <cmath>
#include <fstream>
#include <memory>

namespace
{

using video_test::TClipSpec;

class VideoClockTest : public graphics_test::GraphicsDeviceTest
{
protected:
    // The clip is written first, then opened by name and path; the 7 comes back through
    // GetUserValue. A failed open is reported but the wrapper is still returned, and the caller
    // owns it.
    std::unique_ptr<CVideoWrapper_ZVI> OpenClip(const TClipSpec& layout, const std::string& name = "Clip.zvd")
    {
        const std::string path = video_test::WriteClip("Data/Video", name, layout);
        auto wrapper = std::unique_ptr<CVideoWrapper_ZVI>(CVideoWrapper_ZVI::Create());
        EXPECT_EQ(1, wrapper->Open(name.c_str(), path.c_str(), 2, 7));
        return wrapper;
    }
};

TEST_F(VideoClockTest, OpeningShowsFrameZeroWithTheStreamsClock)
{
    TClipSpec layout;
    layout.fps = 29.97f; // plays at exactly 30
    auto video = OpenClip(layout);
    EXPECT_EQ(0, video->GetCurrentFrame());
    EXPECT_EQ(30u, video->GetFrameCount());
    // The clock uses the rounded rate, so 30 frames at 30 per second last exactly 1.0 s, where
    // 29.97 would give slightly more.
    EXPECT_FLOAT_EQ(30.0f, video->GetFrameRate());
    EXPECT_FLOAT_EQ(1.0f, video->GetDuration());
    EXPECT_EQ(64, video->GetWidth());
    EXPECT_EQ(7, video->GetUserValue());
    EXPECT_EQ(CVideoWrapper::kPlayLoop, video->GetPlayMode());
    EXPECT_STREQ("Data/Video/Clip.zvd", video->GetName().c_str());
    EXPECT_EQ(0u, video->GetDecoderPosition());
}

TEST_F(VideoClockTest, PlayOnceEndsOnTheLastFrame)
{
    auto video = OpenClip(TClipSpec{});
    ASSERT_EQ(1, video->SetPlayMode(CVideoWrapper::kPlayOnce));
    // Eighty steps are about 1.33 s, well past the one-second clip, so the time must be held at
    // the duration and not run on or wrap.
    for (int i = 0; i < 80; ++i)
        video->Update(1);
    EXPECT_FLOAT_EQ(video->GetDuration(), video->GetTime());
    EXPECT_EQ(29, video->GetCurrentFrame());
    EXPECT_TRUE(video->IsEnded());
}

TEST_F(VideoClockTest, PingPongFoldsTheTimeAndTurns)
{
    auto video = OpenClip(TClipSpec{});
    video->SetPlayMode(CVideoWrapper::kPlayPingPong);
    // A time past the end is folded back: 1.3 durations is 0.3 beyond the end, which lands at 2 -
    // 1.3 = 0.7 on the way back.
    video->SetTime(1.3f * video->GetDuration());
    EXPECT_NEAR(0.7f * video->GetDuration(), video->GetTime(), 1e-5f);
    EXPECT_EQ(0, video->IsForward());
    float last = video->GetTime();
    bool turned = false;
    // From 0.7 s going back, about 42 steps reach the start and the other 18 run forward to about
    // 0.3 s. The first forward reading must lie within one step (0.0167 s) of zero, hence the 0.02
    // limit.
    for (int i = 0; i < 60; ++i)
    {
        video->Update(1);
        if (!turned && video->IsForward())
        {
            turned = true;
            EXPECT_LT(video->GetTime(), 0.02f);
        }
        else if (!turned)
        {
            EXPECT_LT(video->GetTime(), last);
        }
        last = video->GetTime();
    }
    EXPECT_TRUE(turned);
    EXPECT_GT(video->GetTime(), 0.1f);
}

TEST_F(VideoClockTest, LoopSetsTheLoopedFlagWhenItWrapsAndKeepsIt)
{
    auto video = OpenClip(TClipSpec{});
    int wrappedAt = -1;
    for (int i = 0; i < 100; ++i)
    {
        video->Update(1);
        // Only the first wrap is recorded, since the flag stays set on the following steps.
        if (wrappedAt < 0 && video->HasLooped())
            wrappedAt = i;
    }
    EXPECT_NEAR(59.5, wrappedAt, 1.0); // sixty steps of 1/60 s reach the end of a one-second clip
    EXPECT_EQ(1, video->HasLooped());
    EXPECT_LT(video->GetTime(), video->GetDuration());
}

TEST_F(VideoClockTest, FramesRoundDownGoingForwardAndUpGoingBack)
{
    auto video = OpenClip(TClipSpec{});
    video->SetPlayMode(CVideoWrapper::kPlayPingPong);
    // At 30 frames a second 0.05 s falls between frames 1 and 2, so the direction decides: 1 going
    // forward, 2 going back. The second SetTime folds 1.95 s to the same 0.05 s, now on the way
    // back.
    video->SetTime(0.05f);
    EXPECT_EQ(1, video->TimeToFrame(video->GetTime()));
    video->SetTime(2.0f * video->GetDuration() - 0.05f);
    EXPECT_EQ(0, video->IsForward());
    EXPECT_EQ(2, video->TimeToFrame(video->GetTime()));
    // Times outside the clip are clamped to its last and first frame.
    EXPECT_EQ(29, video->TimeToFrame(5.0f));
    EXPECT_EQ(0, video->TimeToFrame(-1.0f));
    // The last frame maps to the full duration, not to 29/30 s.
    EXPECT_FLOAT_EQ(1.0f, video->FrameToTime(29));
}

TEST_F(VideoClockTest, TheNextFrameCostsOneAdvanceAndAJumpOneSeek)
{
    TClipSpec layout;
    layout.inter = true;
    auto video = OpenClip(layout);
    video->SetPlayMode(CVideoWrapper::kPlayOnce);
    // The decoder stands on frame 0 after opening, so frame 1 is its direct successor and needs no
    // seek, while frame 20 is reached by a single seek that leaves the advance count alone.
    video->SetFrame(1);
    video->Update(0);
    EXPECT_EQ(1, video->GetAdvanceCount());
    EXPECT_EQ(0, video->GetSeekCount());
    video->SetFrame(20);
    video->Update(0);
    EXPECT_EQ(1, video->GetAdvanceCount());
    EXPECT_EQ(1, video->GetSeekCount());
    EXPECT_EQ(20u, video->GetDecoderPosition());
    video->Update(0); // the same frame again costs nothing
    EXPECT_EQ(1, video->GetSeekCount());
}

TEST_F(VideoClockTest, OneFrameClipsStayAtTimeZero)
{
    TClipSpec layout;
    // With one frame the first is also the last, so a time derived from the distance between them
    // could divide by zero; the isfinite check below would catch that in each play mode.
    layout.frames = 1;
    auto video = OpenClip(layout);
    EXPECT_EQ(0.0f, video->FrameToTime(0));
    EXPECT_EQ(0.0f, video->SetFrame(0));
    for (std::uint32_t mode :
         {CVideoWrapper::kPlayOnce, CVideoWrapper::kPlayPingPong, CVideoWrapper::kPlayLoop})
    {
        video->SetPlayMode(mode);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(1, video->Update(1));
        EXPECT_EQ(0, video->GetCurrentFrame());
        EXPECT_TRUE(std::isfinite(video->GetTime()));
    }
}

TEST_F(VideoClockTest, AClipWithoutFramesFailsToOpenWithALogLine)
{
    std::vector<std::uint8_t> stream = video_test::EncodeClip(TClipSpec{});
    std::fill(stream.begin() + 16, stream.begin() + 20, 0); // frame count 0
    std::filesystem::create_directories("Data/Video");
    std::ofstream("Data/Video/Empty.zvd", std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    auto video = std::unique_ptr<CVideoWrapper_ZVI>(CVideoWrapper_ZVI::Create());
    EXPECT_EQ(0, video->Open("Empty.zvd", "Data/Video/Empty.zvd", 2, 0));
    EXPECT_EQ(0, video->IsOpen());
    EXPECT_EQ(1, LogCount("Data/Video/Empty.zvd"));
    // After a failed open the wrapper remains callable: each of these returns 0 instead of
    // reaching for a decoder.
    EXPECT_EQ(0, video->SetPlayMode(CVideoWrapper::kPlayOnce));
    EXPECT_EQ(0, video->Play());
    EXPECT_EQ(0, video->Pause());
    EXPECT_EQ(0, video->Update(1));
    EXPECT_EQ(0, video->HasAlpha());
    EXPECT_EQ(0, video->Open("Missing.zvd", "Data/Video/Missing.zvd", 2, 0));
}

TEST_F(VideoClockTest, InstancesOfOnePreloadedClipPlayIndependently)
{
    const std::string path = video_test::WriteClip("Data/Video", "Shared.zvd", TClipSpec{});
    auto source = std::unique_ptr<CVideoWrapper_ZVI>(CVideoWrapper_ZVI::Create());
    ASSERT_EQ(1, source->Preload("Shared.zvd", path.c_str()));
    // Preloading supplies the data for instances but does not open the source itself.
    EXPECT_EQ(0, source->IsOpen());
    std::unique_ptr<CVideoWrapper> a(CreateVideoInstance(source.get()));
    std::unique_ptr<CVideoWrapper> b(CreateVideoInstance(source.get()));
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    for (int i = 0; i < 10; ++i)
        a->Update(1);
    b->Update(1);
    // Ten steps of 1/60 s make frame 5 at 30 frames a second, while one step leaves the other
    // player on frame 0, so the clocks are separate.
    EXPECT_EQ(5, a->GetCurrentFrame());
    EXPECT_EQ(0, b->GetCurrentFrame());
    EXPECT_STREQ("Shared.zvd", a->GetFileName().c_str());
    EXPECT_EQ(nullptr, CreateVideoInstance(nullptr));
    // Without a source block an instance stays without a decoder and says so in the log.
    auto empty = std::unique_ptr<CVideoWrapper_ZVI>(CVideoWrapper_ZVI::Create());
    std::unique_ptr<CVideoWrapper> orphan(CreateVideoInstance(empty.get()));
    EXPECT_EQ(0, static_cast<CVideoWrapper_ZVI*>(orphan.get())->IsOpen());
    EXPECT_EQ(1, LogCount("Called with an invalid memptr, returning!"));
}

} // namespace
