#pragma once

// A sample event loaded headless for the editors' benchmarks, in edit mode with a level editor of its
// own: the built game's folder is the working folder and a player folder of the benchmark's own holds
// the editors' overlay, both for the object's life. Each update's input is fed to the editor.

#include "coreengine/FileIO/BaseFolder.h"
#include "editors/EditorInput.h"
#include "editors/LevelEditor.h"
#include "powder/EditorFiles/EditorDataPath.h"
#include "powder/EditorFiles/EditorOverlay.h"
#include "powder/Scene/GameScene.h"
#include "powder/scenes/HeadlessLevel.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace editors_bench
{
class CEditedBenchLevel
{
public:
    CEditedBenchLevel(const std::string& eventPath, const std::string& playerFolderName)
        : m_Previous(std::filesystem::current_path()),
          m_Player(std::filesystem::temp_directory_path() / playerFolderName)
    {
        std::filesystem::current_path(std::filesystem::path(RE_BUILT_DATA_DIR).parent_path());
        std::error_code error;
        std::filesystem::remove_all(m_Player, error);
        std::filesystem::create_directories(m_Player);
        SetBaseFolder(std::filesystem::current_path().string());
        SetEditorDataRoot(String((m_Player.string() + "/").c_str()));
        InstallEditorOverlay();
        THeadlessLevelOptions options;
        options.eventPath = eventPath;
        m_pLevel = std::make_unique<CHeadlessLevel>(options);
        std::string reason;
        m_bLoaded = m_pLevel->Load(reason) && !m_pLevel->Scene().m_Rounds.IsEmpty();
        if (!m_bLoaded)
            return;
        CGameScene& scene = m_pLevel->Scene();
        scene.m_pEditorHook = &m_Editor;
        scene.SetEditMode(1);
        scene.m_nCurrentRound = 0;
        scene.m_pCurrentRound = scene.m_Rounds[0];
        scene.RemoveAllPowderGroups();
        scene.m_pCurrentRound->Start();
    }
    ~CEditedBenchLevel()
    {
        if (m_pLevel)
            m_pLevel->Scene().m_pEditorHook = nullptr;
        m_pLevel.reset();
        RemoveEditorOverlay();
        SetEditorDataRoot(String());
        SetBaseFolder("");
        std::error_code error;
        std::filesystem::remove_all(m_Player, error);
        std::filesystem::current_path(m_Previous, error);
    }
    CEditedBenchLevel(const CEditedBenchLevel&) = delete;
    CEditedBenchLevel& operator=(const CEditedBenchLevel&) = delete;

    bool IsLoaded() const { return m_bLoaded; }
    CGameScene& Scene() { return m_pLevel->Scene(); }
    CLevelEditor& Editor() { return m_Editor; }

    // The input of the coming update: the keys and left button given held, the pointer at the world
    // point; what was held in the last update is this one's previous state.
    void Feed(const D3DXVECTOR2& vAt, std::initializer_list<int> keys = {}, bool bLeft = false)
    {
        TEditorInput input;
        input.anPrevKeys = m_Last.anKeys;
        input.abPrevButtons = m_Last.abButtons;
        for (int nKey : keys)
            input.anKeys[nKey & 0xFF] = 1;
        input.abButtons[kEditorLeftButton] = bLeft ? 1 : 0;
        input.bWorldMouse = true;
        input.vWorldMouse = vAt;
        m_Editor.FeedInput(input);
        m_Last = input;
    }
    // One edit-mode update of the scene as the fixture of the editor's tests runs it.
    void EditUpdate()
    {
        CGameScene& scene = Scene();
        scene.UpdatePhysicsFrame();
        scene.PostStepUpdate();
        scene.m_bSingleStep = 0;
    }
    // A key pressed and let go at the point: two updates.
    void Press(std::initializer_list<int> keys, const D3DXVECTOR2& vAt)
    {
        Feed(vAt, keys);
        EditUpdate();
        Feed(vAt);
        EditUpdate();
    }

private:
    std::filesystem::path m_Previous;
    std::filesystem::path m_Player;
    std::unique_ptr<CHeadlessLevel> m_pLevel;
    CLevelEditor m_Editor;
    TEditorInput m_Last;
    bool m_bLoaded = false;
};
} // namespace editors_bench
