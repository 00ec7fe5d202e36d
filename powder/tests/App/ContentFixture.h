#pragma once

#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/FileIO/Packages.h"
#include "platform/win32/MessageBoxScript.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/App/LeaderboardInfo.h"
#include "powder/Scene/GameScene.h"
#include "testkit/TempDir.h"
#include "testkit/game/RecordingAppServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

// A content tree in a temporary working folder ("Data/..."), and a bare game manager installed as the
// global one with its folders there and its own in-memory profile. Message boxes are recorded.
class ContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetBaseFolder(std::filesystem::current_path().generic_string() + "/");
        // Board ids as in a fresh run.
        ClearLeaderboardInfos();
        manager = std::make_unique<CGameManager>();
        gGlobalGameManager = manager.get();
        manager->SetUpFolders();
        manager->m_pUserInformation = &manager->m_UserInfo;
    }
    void TearDown() override
    {
        manager.reset();
        gGlobalGameManager = nullptr;
        CloseGamePackages();
        SetBaseFolder("");
    }

    // A scene made as one made before the game starts (its colours would come from the running
    // game's event).
    CGameScene* SceneWithDefaultColours()
    {
        gGlobalGameManager = nullptr;
        auto* scene = new CGameScene();
        gGlobalGameManager = manager.get();
        return scene;
    }
    // Writes Data/<relative>.
    void Write(const std::string& relative, const std::string& bytes) const
    {
        folder.WriteFile("Data/" + relative, bytes);
    }
    // An event's (or a stage's) description at Data/Worlds/<path>/LevelInfo.XML.
    void Level(const std::string& path, const std::string& attributes) const
    {
        Write("Worlds/" + path + "/LevelInfo.XML",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<LevelInfo " + attributes + "/>\r\n");
    }
    void Folder(const std::string& relative) const
    {
        std::filesystem::create_directories(folder.Path() / "Data" / relative);
    }
    // A map file and its folder under Data/Maps.
    void Map(const std::string& name) const
    {
        Write("Maps/" + name, "<Map><GameScene FrontTexture=\"Front.jpg\"/></Map>");
        const std::string base = name.substr(0, name.rfind('.'));
        Folder("Maps/" + base);
    }
    void Load() { manager->LoadCatalogue(); }
    int ThemeCount() const { return manager->m_Themes.GetSize(); }
    CGameTheme& Theme(int t) const { return *manager->m_Themes[t]; }
    CGameStage& Stage(int t, int s) const { return *Theme(t).m_Stages[s]; }
    CGameLevelData& Event(int t, int s, int e) const { return *Stage(t, s).m_Events[e]; }

    testkit::TempDir folder;
    testkit::ScopedWorkingDir workingDir{folder.Path()};
    MessageBoxScript boxes;
    CCallLog log;
    CScopedAppServices services{&log};
    std::unique_ptr<CGameManager> manager;
};
