/*
 * Boots the real manager with its loader thread and checks what the main thread can rely on: the
 * order of the loading stages, the tables after files were missing, deletion during loading, and
 * the game clock read from another thread. The loader hands its graphics work to the main thread,
 * so a test keeps serving it until the assets are ready and only then looks at what was loaded.
 * The manager uses the fixture's device and sound, so each test deletes it before it ends.
 */
#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/TextureCodec/DdsWriter.h"
#include "platform/win32/MessageBoxScript.h"
#include "platform/win32/Timing.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameManager.h"
#include "powder/Audio/GameSoundLink.h"
#include "testkit/TempDir.h"
#include "testkit/VideoTestClips.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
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
        // Long enough that a manager deleted right after booting is normally still loading. The
        // flag is set after the wait, so it proves that the load ran to its end.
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

    // Set on the loader thread and read on the main thread, hence atomic.
    std::atomic<bool> m_bLoaded{false};
};

LRESULT NoWindowProcedure(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

// The bytes of a 4x4 texture file, as a string that can be written to disk.
std::string Dds()
{
    d3dxtex::TextureShape shape;
    shape.format = D3DFMT_A8R8G8B8;
    shape.width = 4;
    shape.height = 4;
    d3dxtex::TextureImage image;
    d3dxtex::CreateTextureImage(shape, image);
    std::vector<std::uint8_t> file;
    d3dxtex::WriteDds(image, file);
    return std::string(file.begin(), file.end());
}

// The booted manager on the null graphics device in a folder of a little content; the main thread
// serves the loader's graphics work while it waits.
class LoaderThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sound, the base folder and the null backend are all in place before a manager
        // exists, because its loader starts using them as soon as it is booted.
        SetGameAudio(&audio);
        SetBaseFolder(std::filesystem::current_path().generic_string() + "/");
        SetD3D9Backend(D3D9Backend::Null);
        device = std::make_unique<CGraphicsDevice>();
        TWindowDesc desc;
        desc.pfnWndProc = NoWindowProcedure;
        desc.nWidth = 320;
        desc.nHeight = 180;
        ASSERT_EQ(1, device->Initialize(&desc));
    }
    void TearDown() override
    {
        device.reset();
        SetBaseFolder("");
        SetGameAudio(nullptr);
    }
    // The caller owns the manager and has to delete it before TearDown releases the device.
    CGameManager* Boot() { return new CGameManager(device->GetDeviceWrapper(), nullptr); }
    // The stages seen until the assets are ready.
    std::vector<int> WaitForTheLoader(CGameManager& manager)
    {
        // The stages are polled, so a short one can be missed. The list is good for checking the
        // order, not for proving that a stage took place.
        std::vector<int> seen{manager.GetLoadingStage()};
        while (!manager.AreAssetsReady())
        {
            manager.ServeMainThreadWork();
            const int stage = manager.GetLoadingStage();
            if (stage != seen.back())
                seen.push_back(stage);
        }
        // The stage can move on between the last look and the ready flag; without this second look
        // the final stage could be missing.
        if (manager.GetLoadingStage() != seen.back())
            seen.push_back(manager.GetLoadingStage());
        return seen;
    }
    void Clip(const std::string& relative) const
    {
        video_test::TClipSpec layout;
        layout.width = 32;
        layout.height = 16;
        layout.frames = 2;
        const std::filesystem::path path = folder.Path() / "Data" / relative;
        video_test::WriteClip(path.parent_path(), path.filename().string(), layout);
    }

    // Declared before workingDir, which is initialised from its path; members are destroyed in
    // reverse order, so the folder outlives it.
    testkit::TempDir folder;
    testkit::ScopedWorkingDir workingDir{folder.Path()};
    MessageBoxScript boxes;
    CSlowEffects audio;
    std::unique_ptr<CGraphicsDevice> device;
};

TEST_F(LoaderThreadTest, StagesArriveInOrderWithoutOneAndAssetsReadyComesLast)
{
    CGameManager* manager = Boot();
    const std::vector<int> seen = WaitForTheLoader(*manager);
    EXPECT_EQ(LOADING_DONE, seen.back());
    // Each stage is listed once per change, so a strict comparison also catches one that comes
    // back.
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_LT(seen[i - 1], seen[i]);
    for (int stage : seen)
        EXPECT_NE(1, stage);
    EXPECT_TRUE(audio.m_bLoaded);
    delete manager;
}

TEST_F(LoaderThreadTest, AMissingClipLeavesOnlyItsEntryEmptyAndTutorialImagesStopAtAGap)
{
    for (int multiplier : {3, 6, 10, 16, 40, 60, 88})
        Clip("GUI/Video/Combos/Combo_X" + std::to_string(multiplier) + "_en.zvd");
    // Image 3 is missing, so loading stops after two and image 4 is left out.
    for (int n : {1, 2, 4})
        folder.WriteFile("Data/GUI/TutorialImages/TutorialImage_" + std::to_string(n) + ".dds", Dds());
    CGameManager* manager = Boot();
    WaitForTheLoader(*manager);
    // The table is indexed by the multiplier itself: Combo_X16 is entry 16, and the entries
    // without a file stay null.
    for (int i = 0; i < kClipTableSize; ++i)
    {
        const bool loaded = i == 3 || i == 6 || i == 10 || i == 16 || i == 40 || i == 60 || i == 88;
        EXPECT_EQ(loaded, manager->GetComboClip(i) != nullptr) << i;
    }
    EXPECT_EQ(2, manager->m_aTutorialImages.GetSize());
    EXPECT_NE(nullptr, manager->GetClipVideo());
    delete manager;
}

TEST_F(LoaderThreadTest, DeletingTheManagerWhileItLoadsWaitsForTheLoader)
{
    CGameManager* manager = Boot();
    EXPECT_EQ(manager, gGlobalGameManager);
    // Nothing has served the loader so far, so the destructor has to see it through to its end
    // without help from the test.
    delete manager;
    EXPECT_TRUE(audio.m_bLoaded);
    EXPECT_EQ(nullptr, gGlobalGameManager);
}

// The loader's layers (a video's start time) and the sound read the game clock on their threads while
// the main thread advances it: they see it only move on, and the last value it was given.
TEST_F(LoaderThreadTest, TheClockReadOnOtherThreadsMovesOnAsTheMainThreadAdvancesIt)
{
    CGameManager* manager = Boot();
    WaitForTheLoader(*manager);
    const CGameSoundLink link;
    std::atomic<bool> bDone{false};
    // Plain variables are enough: only the reader touches them while it runs, and the main thread
    // looks at them after the join.
    bool bBackwards = false;
    float fSeen = 0.0f;
    std::thread reader(
        [&]
        {
            while (!bDone.load())
            {
                const float fNow = link.GetRunningTime();
                bBackwards = bBackwards || fNow < fSeen;
                fSeen = fNow;
            }
            // Read once more after the flag: the main thread sets it after its last advance, so
            // this read has to give the final value, which the loop may have missed.
            fSeen = link.GetRunningTime();
        });
    float fExpected = 0.0f;
    for (int i = 0; i < 5000; ++i)
    {
        // The same additions in the same order as the clock's, starting from 0, so both round
        // alike and can be compared exactly.
        fExpected += kGameFrameStep;
        manager->m_fTotalTime += kGameFrameStep;
    }
    bDone = true;
    reader.join();
    EXPECT_FALSE(bBackwards);
    EXPECT_EQ(fExpected, fSeen);
    delete manager;
}

} // namespace
