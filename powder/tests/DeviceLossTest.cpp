// A device loss injected into the null device under a loaded level: the game's resources are taken
// down before the reset (the device refuses a reset while default-pool objects live), come back after
// it, and the frame draws as before; a failed reset is retried once a frame, and only once loading has
// finished.
#include "powder/App/DrobblesMain.h"
#include "powder/App/FramePacing.h"
#include "powder/tests/SceneFrameFixture.h"
#include "testkit/game/FakePacingClock.h"

namespace level_load_test
{
namespace
{

class DeviceLossTest : public SceneFrameTest
{
protected:
    void TearDown() override
    {
        m_pManager->m_pScene = nullptr;
        ResetFramePacing();
        SceneFrameTest::TearDown();
    }

    // The scene with a Drobble as the game manager's current one, the device resources active.
    void Play()
    {
        LoadWithADrobble();
        m_pManager->m_pScene = m_pScene.get();
        m_pManager->m_bDevicesActive = 1;
        m_pManager->m_bWindowActive = 1;
    }

    void ExpectAWholeFrame()
    {
        PrepareFrame();
        RenderFrame();
        EXPECT_EQ((std::vector<std::string>{"shadow", "paint", "glow", "blur work", "small glow", "height",
                                            "back buffer"}),
                  PassOrder());
        EXPECT_GT(CountInto("back buffer", IsParticleDraw), 0) << "the particles' buffers are back";
        EXPECT_GT(CountInto("paint", [](const D3D9DrawRecord& r) { return r.Kind == D3D9LogKind::Clear; }), 0)
            << "the recreated paint target is cleared before it is painted";
    }

    CFakePacingClock m_Clock;
};

TEST_F(DeviceLossTest, ALossTakesEverythingDownAndAResetBringsItBack)
{
    Play();
    RenderFrame();
    D3D9TestLoseDevice(D3DDevice(), FALSE);
    EXPECT_EQ(0, m_pManager->ResumeDevices()) << "the device cannot be reset yet";
    EXPECT_EQ(0, m_pManager->m_bDevicesActive);
    EXPECT_EQ(0, m_pManager->ResumeDevices());
    EXPECT_EQ(0, m_pManager->m_bDevicesActive);

    D3D9TestLoseDevice(D3DDevice(), TRUE);
    ASSERT_EQ(1, m_pManager->ResumeDevices()) << "every default-pool object was released first";
    EXPECT_EQ(1, m_pManager->m_bDevicesActive);
    ExpectAWholeFrame();
}

TEST_F(DeviceLossTest, AResumeWithTheResourcesStillActiveReleasesThemFirst)
{
    Play();
    RenderFrame();
    // A loss the frame loop has not handled yet: the resources are still active.
    D3D9TestLoseDevice(D3DDevice(), TRUE);
    ASSERT_EQ(1, m_pManager->ResumeDevices());
    // And a second one in a row on a working device does the whole round again.
    ASSERT_EQ(1, m_pManager->ResumeDevices());
    EXPECT_EQ(1, m_pManager->m_bDevicesActive);
    ExpectAWholeFrame();
}

TEST_F(DeviceLossTest, AFailedResetIsRetriedEachFrameOnceLoadingHasFinished)
{
    Play();
    m_pManager->PauseDevices();
    EXPECT_EQ(0, m_pManager->m_bDevicesActive);
    D3D9TestLoseDevice(D3DDevice(), TRUE);

    m_pManager->SetLoadingStage(LOADING_DONE - 1);
    for (int i = 0; i < 3; ++i)
        RunFrame();
    EXPECT_EQ(0, m_pManager->m_bDevicesActive) << "no reset while the loader still works";

    m_pManager->SetLoadingStage(LOADING_DONE);
    D3D9TestFailNextReset(D3DDevice(), D3DERR_DRIVERINTERNALERROR);
    RunFrame();
    EXPECT_EQ(0, m_pManager->m_bDevicesActive) << "the reset failed";
    RunFrame();
    EXPECT_EQ(1, m_pManager->m_bDevicesActive) << "and was tried again on the next frame";
    ExpectAWholeFrame();
}

} // namespace
} // namespace level_load_test
