#pragma once

// The game as its start makes it, on the null device: the engine with the game's window procedure,
// the game's start (worker pool, sounds, the game manager and its loader), run until loading has
// finished. It runs in a folder of its own that holds the built sample content (linked), with the
// player's folders, the caches and the log in it too.

#include "coreengine/CoreEngine.h"
#include "powder/App/GameManager.h"
#include "powder/Scene/GameScene.h"
#include "testkit/ScopedEnvironment.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace wiring_test
{

class BootedGameTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    CGameManager& Manager() { return *gGlobalGameManager; }
    // Selects event (world, stage, event; 1-based) and loads its level as a direct start does; the game
    // is in the stage afterwards, with what the level shows around the play and is not built yet taken
    // out (its intro, the HUD and the sprite list; a recording camera), so that the game's own update
    // and render run it.
    CGameScene& LoadEvent(int nWorld, int nStage, int nEvent);
    // The same, but the level keeps its sprite list and the game's floating camera: the sprites, the
    // popup and the camera's turn to a sprite run as in play (only the intro and the HUD are left out).
    CGameScene& LoadEventWithOverlays(int nWorld, int nStage, int nEvent);
    // The level as a player starts it: its intro, the HUD, the sprite list and the game's floating
    // camera all run.
    CGameScene& LoadEventAsPlayed(int nWorld, int nStage, int nEvent);
    // One update with a key pressed in it (the key table's edge), then released.
    void PressKey(int nKey);
    // The game's update steps and frames as its main loop runs them.
    void RunUpdates(int nUpdates);
    void RenderFrame();
    // Ends the game as its exit does (without leaving the process); the fixture's end then does nothing.
    void EndGame();
    // The log so far.
    std::string DebugLog() const;

    testkit::TempDir m_Folder;
    // The window the game starts in (chosen before SetUp).
    unsigned m_nWindowWidth = 1280;
    unsigned m_nWindowHeight = 720;

private:
    CGameScene& LoadStage(int nWorld, int nStage, int nEvent);

    bool m_bFolders = MakeFolders();
    bool MakeFolders() const;

protected:
    testkit::ScopedEnvironment m_Backend{"RE_D3D9_BACKEND", "null"};
    testkit::ScopedEnvironment m_Audio{"RE_AUDIO_OUTPUT", "null"};
    testkit::ScopedEnvironment m_Home{"HOME", (m_Folder.Path() / "home").string()};
    testkit::ScopedEnvironment m_Data{"XDG_DATA_HOME", (m_Folder.Path() / "data").string()};
    testkit::ScopedEnvironment m_Cache{"XDG_CACHE_HOME", (m_Folder.Path() / "cache").string()};
    testkit::ScopedEnvironment m_Config{"XDG_CONFIG_HOME", (m_Folder.Path() / "config").string()};
    testkit::ScopedWorkingDir m_WorkingDir{m_Folder.Path() / "game"};
    std::unique_ptr<CCoreEngine> m_pEngine;
    bool m_bRunning = false;
};

} // namespace wiring_test
