/*
 * Checks how presenting frames switches the game between 60 and 30 fps and pads out short frames.
 * A fake clock is advanced by each frame's work time and PresentFunc is then called, which gathers
 * times into gFramePacing and decides once the window is full. The pacing state, the settings and
 * the 30 fps flag are globals, so the fixture resets them around each test.
 */
#include "powder/App/FramePacing.h"
#include "powder/App/GameSettings.h"
#include "powder/App/ProgramGlobals.h"
#include "testkit/game/FakePacingClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class FramePacingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gGameSettings = CGameSettings{};
        gAllow30FpsDrops = 1;
        ResetFramePacing();
        // The first present only takes the counter; the windows below measure from here.
        PresentFunc(nullptr);
        // Clears whatever that first present added, so that a test's first frame is also the first
        // of its window.
        ResetWindow();
    }
    // The tests change VSYNC and the permission to drop, which would otherwise carry over into
    // later tests.
    void TearDown() override
    {
        ResetFramePacing();
        gGameSettings = CGameSettings{};
        gAllow30FpsDrops = 1;
    }

    // Clears only the gathered times; the window length and the 30 fps flags stay as they are.
    static void ResetWindow()
    {
        gFramePacing.nFramesInWindow = 0;
        gFramePacing.dSum = 0.0;
        gFramePacing.dLargest = 0.0;
        gFramePacing.dPreviousLargest = 0.0;
    }

    // Each frame's own work takes the given time, then it is presented.
    void RunFrames(const std::vector<double>& frameTimes)
    {
        for (double milliseconds : frameTimes)
        {
            clock.AdvanceMilliseconds(milliseconds);
            PresentFunc(nullptr);
        }
    }
    void RunFrames(int count, double milliseconds)
    {
        RunFrames(std::vector<double>(static_cast<std::size_t>(count), milliseconds));
    }

    static void StartAt30()
    {
        gFramePacing.bAt30 = 1;
        gFramePacing.nWindowLength = 120;
        gThirtyFpsMode = 1;
        ResetWindow();
    }

    // Being a member, the clock exists before SetUp makes its first present.
    CFakePacingClock clock;
};

TEST_F(FramePacingTest, AWindowOfSlowFramesDropsTo30)
{
    RunFrames(30, 21.0);
    EXPECT_EQ(1, gThirtyFpsMode);
    EXPECT_EQ(120u, gFramePacing.nWindowLength);
}

TEST_F(FramePacingTest, TwoDifferentPeaksAreDiscountedButTwoEqualOnesAreNot)
{
    // The sum is 28 * 15 + 200 + 201 = 821. Taking off the two largest, 201 and 200, leaves 420
    // over 28 frames, which is 15 ms.
    std::vector<double> frames(28, 15.0);
    frames.push_back(200.0);
    frames.push_back(201.0);
    RunFrames(frames);
    EXPECT_EQ(0, gThirtyFpsMode) << "without its two peaks the window averages 15 ms";

    // The first 30 frames filled their window, so these start a new one. The sum is 820; less 200
    // and 15 it is 605, over 28 frames 21.6 ms.
    frames.back() = 200.0;
    RunFrames(frames);
    // The second 200 does not raise the largest, so 15 stays the previous largest: 21.6 ms trimmed.
    EXPECT_EQ(1, gThirtyFpsMode);
}

TEST_F(FramePacingTest, WithDropsSwitchedOffTheGameStaysAt60)
{
    gAllow30FpsDrops = 0;
    // Ninety frames fill three windows of 30, each slow enough to drop if that were allowed.
    RunFrames(90, 25.0);
    EXPECT_EQ(0, gThirtyFpsMode);
    EXPECT_EQ(30u, gFramePacing.nWindowLength);
}

// One attempt to leave 30 fps: the work time of the frames at 30, then that of the single test
// frame at 60, with the state expected after each.
struct TQuickTestCase
{
    double largestAt30;
    double quickFrame;
    int expectedAt30AfterWindow;
    int expectedAt30AfterQuickTest;
    unsigned expectedWindowAfterQuickTest;
};

TEST_F(FramePacingTest, At30TheQuickTestDecidesTheWayBack)
{
    // The limits are 1000/59 = 16.95 ms and 1000/56 = 17.86 ms, so 16.9 and 17.0 lie on either
    // side of the first, 17.8 and 17.9 on either side of the second.
    const TQuickTestCase cases[] = {
        {16.9, 17.8, 0, 0, 10},  // fits 1000/59, test frame fits 1000/56: back to 60
        {16.9, 17.9, 0, 1, 120}, // the test frame is too slow: back to 30
        {17.0, 0.0, 1, 1, 120},  // no point in trying
    };
    for (const TQuickTestCase& c : cases)
    {
        // The case before may have ended at 60 with a window of 10, so each one sets up 30 fps
        // again.
        StartAt30();
        RunFrames(120, c.largestAt30);
        EXPECT_EQ(c.expectedAt30AfterWindow, gThirtyFpsMode) << c.largestAt30;
        if (c.expectedAt30AfterWindow)
        {
            EXPECT_EQ(120u, gFramePacing.nWindowLength);
            continue;
        }
        // The game is back at 60 on trial: a window of one frame lets the very next present
        // decide.
        EXPECT_EQ(1u, gFramePacing.nWindowLength);
        RunFrames(1, c.quickFrame);
        EXPECT_EQ(c.expectedAt30AfterQuickTest, gThirtyFpsMode) << c.quickFrame;
        EXPECT_EQ(c.expectedWindowAfterQuickTest, gFramePacing.nWindowLength) << c.quickFrame;
    }
}

TEST_F(FramePacingTest, TheBusyWaitEndsEachFrameOnItsBoundary)
{
    const double start = clock.MillisecondsNow();
    RunFrames(3, 5.0);
    const double perFrame = (clock.MillisecondsNow() - start) / 3.0;
    // The average must lie just above 16.67 ms: a wait that ends early fails here, one that
    // overshoots by 0.11 ms or more fails below.
    EXPECT_GT(perFrame, 1000.0 / 60.0);
    EXPECT_LT(perFrame, 1000.0 / 60.0 + 0.11);
}

TEST_F(FramePacingTest, VerticalSyncPacesAt60ButTheWaitStillHoldsAt30)
{
    gGameSettings.VSYNC = 1;
    const int pausesBefore = clock.m_nPauses;
    RunFrames(5, 5.0);
    // With vertical sync at 60 the wait is left out, so the pause count stands still although 5 ms
    // frames are short.
    EXPECT_EQ(pausesBefore, clock.m_nPauses);

    StartAt30();
    const double start = clock.MillisecondsNow();
    RunFrames(1, 5.0);
    EXPECT_GT(clock.m_nPauses, pausesBefore);
    EXPECT_GT(clock.MillisecondsNow() - start, 1000.0 / 30.0);
}

TEST_F(FramePacingTest, AResetReturnsTo60WithAWindowOf30)
{
    StartAt30();
    gFramePacing.nFramesInWindow = 7;
    ResetFramePacing();
    EXPECT_EQ(0, gThirtyFpsMode);
    EXPECT_EQ(0, gFramePacing.bAt30);
    EXPECT_EQ(30u, gFramePacing.nWindowLength);
    EXPECT_EQ(0u, gFramePacing.nFramesInWindow);
    // With the counter marked invalid, the next present only takes a new starting time, as in
    // SetUp.
    EXPECT_EQ(0, gFramePacing.bCounterValid);
}

} // namespace
