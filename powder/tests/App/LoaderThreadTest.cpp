#include "platform/win32/Timing.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameManager.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{

// Sound whose effects take a while to load on the loader thread.
class CSlowEffects final : public IGameAudio
{
public:
    void LoadStartupSounds() override {}
    void LoadSoundEffects() override
    {
        Sleep(100);
        m_bLoaded = true;
    }
    void PlaySound(int, float, float, float) override {}
    void SetEngineVolumes(float, float) override {}
    int IsMenuMusicOn() const override { return 1; }
    int ChooseNextTrack(int) override { return 0; }
    void ChangeMenuTrack(int) override {}
    void SetMenuMusicTarget(float, float, float, float) override {}
    void SetLevelMusicTarget(float, float, float, float) override {}
    void SetMusicSpeed(float) override {}
    void SetInPlay(int) override {}
    void SetWindowVolume(float) override {}
    void Update() override {}
    void ReleaseSounds() override {}

    std::atomic<bool> m_bLoaded{false};
};

class LoaderThreadTest : public ::testing::Test
{
protected:
    void SetUp() override { SetGameAudio(&audio); }
    void TearDown() override { SetGameAudio(nullptr); }

    testkit::TempDir folder;
    testkit::ScopedWorkingDir workingDir{folder.Path()};
    CSlowEffects audio;
};

TEST_F(LoaderThreadTest, StagesArriveInOrderWithoutOneAndAssetsReadyComesLast)
{
    auto* manager = new CGameManager(nullptr, nullptr);
    std::vector<int> seen{manager->GetLoadingStage()};
    while (!manager->AreAssetsReady())
    {
        const int stage = manager->GetLoadingStage();
        if (stage != seen.back())
            seen.push_back(stage);
    }
    EXPECT_EQ(LOADING_DONE, manager->GetLoadingStage());
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_LT(seen[i - 1], seen[i]);
    for (int stage : seen)
        EXPECT_NE(1, stage);
    EXPECT_TRUE(audio.m_bLoaded);
    delete manager;
}

TEST_F(LoaderThreadTest, DeletingTheManagerWhileItLoadsWaitsForTheLoader)
{
    auto* manager = new CGameManager(nullptr, nullptr);
    EXPECT_EQ(manager, gGlobalGameManager);
    delete manager;
    EXPECT_TRUE(audio.m_bLoaded);
    EXPECT_EQ(nullptr, gGlobalGameManager);
}

} // namespace
