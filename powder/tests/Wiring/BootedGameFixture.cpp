/*
 * Boots the game for a test, loads levels into it, runs its updates and frames, and takes it down
 * again. SetUp makes the engine and its window, starts the game on them and waits for the loader,
 * and the other calls rely on that finished state. EndGame takes down the game and TearDown the
 * engine after it. Settings, log file and scripted pads are process-wide, so both ends reset them.
 */
#include "powder/tests/Wiring/BootedGameFixture.h"

#include "coreengine/Diagnostics/DebugLogFile.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/WindowDesc.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "platform/xinput/XInputScript.h"
#include "powder/App/DrobblesMain.h"
#include "powder/App/GameSettings.h"
#include "powder/Audio/GameSound.h"
#include "powder/GUI/LevelIntro.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/scenes/HeadlessLevel.h"
#include "testkit/game/RecordingCamera.h"

#include <filesystem>

namespace wiring_test
{
namespace fs = std::filesystem;

// Runs as the initializer of m_bFolders, which is declared after m_Folder and before m_WorkingDir,
// so "game" exists when the working directory moves into it. Reordering those members would break
// this.
bool BootedGameTest::MakeFolders() const
{
    for (const char* pszFolder : {"game", "home", "data", "cache", "config"})
        fs::create_directories(m_Folder.Path() / pszFolder);
    // A link, not a copy: writing below Data would change the built content itself.
    fs::create_directory_symlink(fs::path(RE_BUILT_DATA_DIR), m_Folder.Path() / "game" / "Data");
    return true;
}

void BootedGameTest::SetUp()
{
    XInputUseScript(true);
    RestartDebugLogFile();
    gGameSettings = CGameSettings{};
    m_pEngine = std::make_unique<CCoreEngine>();
    TWindowDesc desc;
    desc.pfnWndProc = GameWndProc;
    desc.nWidth = m_nWindowWidth;
    desc.nHeight = m_nWindowHeight;
    ASSERT_EQ(1, m_pEngine->Initialize(&desc));
    // Filled after the defaults were restored above and before InitGame, so the game starts with
    // the size of its window.
    gGameSettings.ResX = desc.nWidth;
    gGameSettings.ResY = desc.nHeight;
    InitGame();
    // Set before the checks below, so that TearDown still ends the game when one of them fails.
    m_bRunning = true;
    WaitForLoadingToFinish();
    ASSERT_NE(nullptr, gGlobalGameManager);
    ASSERT_EQ(LOADING_DONE, Manager().GetLoadingStage());
}

void BootedGameTest::EndGame()
{
    if (!m_bRunning)
        return;
    // Cleared first, so the call from TearDown does nothing after a test has ended the game
    // itself.
    m_bRunning = false;
    delete gGlobalGameManager;
    RemoveGameSound();
    GetThreadWorkManager().Shutdown();
}

void BootedGameTest::TearDown()
{
    EndGame();
    if (m_pEngine)
        m_pEngine->Shutdown();
    m_pEngine.reset();
    CloseGamePackages();
    XInputUseScript(false);
    gGameSettings = CGameSettings{};
    RestartDebugLogFile();
}

CGameScene& BootedGameTest::LoadStage(int nWorld, int nStage, int nEvent)
{
    CGameManager& manager = Manager();
    // Callers count from 1 and the manager from 0, so event (1, 1, 1) selects 0, 0 and 0.
    manager.SelectTheme(nWorld - 1);
    manager.SelectStage(nStage - 1);
    manager.SelectEvent(nEvent - 1);
    EXPECT_EQ(1, manager.LoadCurrentStage());
    manager.m_nGameState = GAME_STATE_IN_STAGE;
    // The level's fade-in has ended.
    manager.m_fSceneBrightness = 1.0f;
    return *manager.m_pScene;
}

CGameScene& BootedGameTest::LoadEventWithOverlays(int nWorld, int nStage, int nEvent)
{
    CGameScene& scene = LoadStage(nWorld, nStage, nEvent);
    // The scene goes on being updated and rendered, so each deleted part is set to null as well.
    delete scene.m_pLevelIntro;
    scene.m_pLevelIntro = nullptr;
    delete scene.m_pHUD;
    scene.m_pHUD = nullptr;
    return scene;
}

CGameScene& BootedGameTest::LoadEventAsPlayed(int nWorld, int nStage, int nEvent)
{
    return LoadStage(nWorld, nStage, nEvent);
}

void BootedGameTest::PressKey(int nKey)
{
    // The press is seen by one update; the release is set after that update's input frame has
    // ended and is first seen by the next update.
    Manager().SetKey(nKey, 1);
    RunUpdates(1);
    Manager().SetKey(nKey, 0);
}

CGameScene& BootedGameTest::LoadEvent(int nWorld, int nStage, int nEvent)
{
    CGameScene& scene = LoadStage(nWorld, nStage, nEvent);
    ::LeaveOutUnbuiltPresentation(scene);
    // The floating camera's moves are not built yet either: a recording one takes its place.
    delete scene.m_pCamera;
    // The scene owned the old camera and now owns this one.
    scene.m_pCamera = new CRecordingCamera();
    return scene;
}

void BootedGameTest::RunUpdates(int nUpdates)
{
    for (int i = 0; i < nUpdates; ++i)
    {
        Manager().Update();
        Manager().EndInputFrame();
    }
}

void BootedGameTest::RenderFrame()
{
    CWGraphicsDevice* pDevice = Manager().GetGraphicsDevice();
    ASSERT_NE(nullptr, pDevice);
    // A failed check leaves the function here, so neither Render nor EndScene runs without an open
    // scene.
    ASSERT_EQ(1, pDevice->BeginScene());
    Manager().Render();
    pDevice->EndScene();
}

std::string BootedGameTest::DebugLog() const
{
    return testkit::ReadWholeFile(m_Folder.Path() / "game" / "debug.txt");
}

} // namespace wiring_test
