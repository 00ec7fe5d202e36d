#pragma once

// A sample event loaded headless, in edit mode, with the level editor as the scene's editor: each
// Step is one game update with the keys, buttons, wheel and mouse (world units) given. The editors'
// overlay lives in a temporary player's folder and is read back as under --edit.

#include "editors/LevelEditor.h"
#include "powder/scenes/HeadlessLevel.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CGameScene;
class CPowderBall;
class CPowderGroup;

namespace editors_test
{

struct TFrame
{
    D3DXVECTOR2 vMouse{0.0f, 0.0f};
    std::vector<int> keys;
    bool bLeft = false;
    bool bRight = false;
    bool bMiddle = false;
    int nWheelNotches = 0;
};

class EditorTest : public ::testing::Test
{
protected:
    explicit EditorTest(std::string eventPath = "W01_Sample/S01_Basics/E07_Rounds");
    void SetUp() override;
    void TearDown() override;

    void Step(const TFrame& frame);
    // One update with the mouse at the point and nothing held.
    void MoveTo(const D3DXVECTOR2& vMouse);
    // Presses and releases a key chord at the mouse position (two updates).
    void Chord(const std::vector<int>& keys, const D3DXVECTOR2& vMouse = {0.0f, 0.0f});
    CGameScene& Scene();
    // The round at the index becomes current and starts again (in edit mode: all its groups at once).
    void MakeCurrent(int nIndex);
    // Every group of the scene taken out, then one bomb built by F5 at the point; its powder.
    CPowderBall* LoneBombAt(const D3DXVECTOR2& vPos);
    // The overlay's copy of a file of the event folder.
    std::filesystem::path OverlayFile(const std::string& name) const;
    std::filesystem::path InstalledFile(const std::string& name) const;

    std::string m_EventPath;
    testkit::ScopedWorkingDir m_WorkingDir;
    testkit::TempDir m_Player;
    std::unique_ptr<CHeadlessLevel> m_pLevel;
    CLevelEditor m_Editor;
    TEditorInput m_Last;
};

} // namespace editors_test
