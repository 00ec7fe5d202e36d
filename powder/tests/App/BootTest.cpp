/*
 * Boots the whole game on null graphics, null audio and scripted input inside a temporary folder,
 * and checks how it ends. The first test runs the game's main until a fake sound object asks to
 * quit, and leaves it through an exception thrown by the process exit hook. The second deletes a
 * manager while its loader is still busy. Sound object, exit hook, quit flags and settings are
 * process-wide, so the tests and the fixture's TearDown put them back for whatever runs next in
 * the same process.
 */
#include "coreengine/CoreEngine.h"
#include "coreengine/Diagnostics/DebugLogFile.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "platform/win32/MessageBoxScript.h"
#include "platform/win32/ProcessExit.h"
#include "platform/win32/Timing.h"
#include "platform/xinput/XInputScript.h"
#include "powder/App/DrobblesMain.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameSettings.h"
#include "powder/App/ProgramGlobals.h"
#include "testkit/TempDir.h"
#include "testkit/game/FakePacingClock.h"
#include "testkit/game/RecordingAppServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <sstream>
#include <string>

namespace
{

// Carries the exit code from the exit hook to the test's catch block.
struct TProcessEnded
{
    UINT exitCode;
};

// The throw unwinds out of the game's main back into the test, where a real exit would end the
// whole test program.
void ThrowInsteadOfExiting(UINT exitCode)
{
    throw TProcessEnded{exitCode};
}

// The sound of a game that asks to quit after a number of update steps.
class CQuittingAudio final : public IGameAudio
{
public:
    explicit CQuittingAudio(int nSteps) : m_nStepsLeft(nSteps) {}
    void LoadStartupSounds() override {}
    void LoadSoundEffects() override { m_bEffectsLoaded = true; }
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
    void Update() override
    {
        ++m_nSteps;
        // The test for exactly 0 makes the request once: with 200 steps it comes in the 200th
        // update, and later updates would count on below zero.
        if (--m_nStepsLeft == 0 && gGlobalGameManager)
            gGlobalGameManager->RequestQuit();
    }
    void ReleaseSounds() override {}

    int m_nStepsLeft;
    int m_nSteps = 0;
    // Atomic because the loader may set it on its own thread while the test reads it.
    std::atomic<bool> m_bEffectsLoaded{false};
};

// The loader loads its sounds slowly.
class CSlowLoadingAudio final : public IGameAudio
{
public:
    void LoadStartupSounds() override {}
    void LoadSoundEffects() override
    {
        // The flag is set only after the 300 ms wait, so a manager whose deletion did not wait for
        // the loader would leave it false.
        Sleep(300);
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

// Skips empty lines, so "a", "b" and a trailing blank line give "b". Text without any filled line
// gives an empty string.
std::string LastLine(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    std::string last;
    while (std::getline(lines, line))
    {
        if (!line.empty())
            last = line;
    }
    return last;
}

class BootTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The variables are set before any engine is started. The two XDG folders lie below the
        // temporary one, which keeps the player's real data and cache out of the test.
        setenv("RE_D3D9_BACKEND", "null", 1);
        setenv("RE_AUDIO_OUTPUT", "null", 1);
        setenv("XDG_DATA_HOME", (folder.Path() / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (folder.Path() / "cache").c_str(), 1);
        XInputUseScript(true);
        // The working folder has already changed here, because members are constructed before
        // SetUp runs. The restarted log is therefore the debug.txt that the first test reads.
        RestartDebugLogFile();
    }
    void TearDown() override
    {
        XInputUseScript(false);
        SetProcessExitHook(nullptr);
        // The sound object was a local of the test body and is gone by now, so the global pointer
        // to it must not remain.
        SetGameAudio(nullptr);
        RestartDebugLogFile();
        // The boot read the player's settings over the plain defaults the other tests expect.
        gGameSettings = CGameSettings{};
    }

    // The order of these members matters: they are destroyed in reverse, so the process leaves the
    // folder before the folder is deleted.
    testkit::TempDir folder;
    testkit::ScopedWorkingDir workingDir{folder.Path()};
    // The folder holds no content: every missing boot texture says so in a box.
    MessageBoxScript boxes;
};

TEST_F(BootTest, TheNullDeviceBootsRunsAndQuitsOnRequestWithTheExitLastInTheLog)
{
    CFakePacingClock clock;
    CQuittingAudio audio(200);
    SetGameAudio(&audio);
    SetProcessExitHook(ThrowInsteadOfExiting);
    try
    {
        DrobblesMain(nullptr);
        // Reached only if the game's main comes back without going through the exit hook.
        ADD_FAILURE() << "the game's main returned";
    }
    catch (const TProcessEnded& ended)
    {
        EXPECT_EQ(0u, ended.exitCode);
    }
    // The exit was entered but the process lives on, so its flags are cleared by hand; otherwise a
    // later test would start with a quit already requested.
    gExitEntered = 0;
    gExitRequested = 0;
    gQuitRequested = 0;
    // Exactly 200 means that no further update ran after the one that asked to quit.
    EXPECT_EQ(200, audio.m_nSteps);
    EXPECT_TRUE(audio.m_bEffectsLoaded);
    EXPECT_EQ(nullptr, gGlobalGameManager);
    EXPECT_EQ(nullptr, GetCoreEngine());
    RestartDebugLogFile();
    EXPECT_NE(std::string::npos,
              LastLine(testkit::ReadWholeFile(folder.Path() / "debug.txt")).find("DrobblesExit called"));
}

TEST_F(BootTest, DeletingTheManagerWaitsForItsLoader)
{
    // Declared before the engine and the manager so that it outlives both: the loader calls into
    // it until the manager is deleted.
    CSlowLoadingAudio audio;
    SetGameAudio(&audio);
    CCoreEngine engine;
    TWindowDesc desc;
    desc.pfnWndProc = GameWndProc;
    desc.nWidth = 640;
    desc.nHeight = 360;
    ASSERT_EQ(1, engine.Initialize(&desc));
    auto* manager = new CGameManager(engine.GetGraphicsDevice()->GetDeviceWrapper(), nullptr);
    // The constructor installs the manager as the global one, and the destructor takes it out
    // again, as the check after the deletion shows.
    EXPECT_EQ(manager, gGlobalGameManager);
    EXPECT_EQ(GAME_STATE_INTRO, manager->m_nGameState);
    delete manager;
    EXPECT_TRUE(audio.m_bLoaded);
    EXPECT_EQ(nullptr, gGlobalGameManager);
    // The engine goes down after the manager, which was given the engine's graphics device
    // wrapper.
    engine.Shutdown();
}

} // namespace
