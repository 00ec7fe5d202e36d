/*
 * Loads an event without a display and drives the level editor in it, one game update at a time.
 * SetUp puts the overlay in place, loads the event, hooks the editor into the scene and starts
 * round 0; TearDown undoes this. All input goes through Step, which MoveTo, Chord and LoneBombAt
 * build on. Step keeps its last input in m_Last, so what counts as newly pressed depends on the
 * calls before it.
 */
#include "editors/tests/EditorFixture.h"

#include "coreengine/FileIO/BaseFolder.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/EditorFiles/EditorDataPath.h"
#include "powder/EditorFiles/EditorOverlay.h"
#include "powder/Scene/GameScene.h"

namespace editors_test
{

EditorTest::EditorTest(std::string eventPath)
    : m_EventPath(std::move(eventPath)), m_WorkingDir(std::filesystem::path(RE_BUILT_DATA_DIR).parent_path())
{
}

void EditorTest::SetUp()
{
    // The game's folder, as the game's start names it: installed paths are taken relative to it.
    SetBaseFolder(std::filesystem::current_path().string());
    SetEditorDataRoot(String((m_Player.Path().string() + "/").c_str()));
    InstallEditorOverlay();
    THeadlessLevelOptions options;
    options.eventPath = m_EventPath;
    m_pLevel = std::make_unique<CHeadlessLevel>(options);
    std::string error;
    // A failed load leaves SetUp here with the level created but the editor not hooked in; gtest
    // still calls TearDown.
    ASSERT_TRUE(m_pLevel->Load(error)) << error;
    Scene().m_pEditorHook = &m_Editor;
    Scene().SetEditMode(1);
    MakeCurrent(0);
}

void EditorTest::MakeCurrent(int nIndex)
{
    // The index and the pointer must name the same round, so both change together; nIndex has to
    // be a valid index into m_Rounds.
    Scene().m_nCurrentRound = nIndex;
    Scene().m_pCurrentRound = Scene().m_Rounds[nIndex];
    Scene().RemoveAllPowderGroups();
    Scene().m_pCurrentRound->Start();
}

void EditorTest::TearDown()
{
    // The hook points at m_Editor, a member destroyed before m_pLevel would be, so it is cleared
    // while both exist. The level is then released before its overlay is removed.
    if (m_pLevel)
        Scene().m_pEditorHook = nullptr;
    m_pLevel.reset();
    RemoveEditorOverlay();
    SetEditorDataRoot(String());
    SetBaseFolder("");
}

CGameScene& EditorTest::Scene()
{
    return m_pLevel->Scene();
}

void EditorTest::Step(const TFrame& frame)
{
    TEditorInput input;
    input.anPrevKeys = m_Last.anKeys;
    input.abPrevButtons = m_Last.abButtons;
    for (int nKey : frame.keys)
        input.anKeys[nKey & 0xFF] = 1;
    input.abButtons = {frame.bLeft ? 1 : 0, frame.bRight ? 1 : 0, frame.bMiddle ? 1 : 0};
    input.nWheel = frame.nWheelNotches * kWheelNotch;
    input.bWorldMouse = true;
    input.vWorldMouse = frame.vMouse;
    m_Editor.FeedInput(input);
    m_Last = input;
    Scene().UpdatePhysicsFrame();
    Scene().PostStepUpdate();
    // The frame's render ends the single step a drag asked for.
    Scene().m_bSingleStep = 0;
}

void EditorTest::MoveTo(const D3DXVECTOR2& vMouse)
{
    TFrame frame;
    frame.vMouse = vMouse;
    Step(frame);
}

void EditorTest::Chord(const std::vector<int>& keys, const D3DXVECTOR2& vMouse)
{
    TFrame frame;
    frame.vMouse = vMouse;
    frame.keys = keys;
    Step(frame);
    // Without this release, repeating a chord would look like keys held down.
    MoveTo(vMouse);
}

CPowderBall* EditorTest::LoneBombAt(const D3DXVECTOR2& vPos)
{
    Scene().RemoveAllPowderGroups();
    Chord({VK_F5}, vPos);
    if (Scene().m_Groups.GetSize() != 1 || Scene().m_Groups[0]->m_Powders.IsEmpty())
        return nullptr;
    return Scene().m_Groups[0]->m_Powders[0];
}

std::filesystem::path EditorTest::OverlayFile(const std::string& name) const
{
    return m_Player.Path() / "Editor/Data/Worlds" / m_EventPath / name;
}

std::filesystem::path EditorTest::InstalledFile(const std::string& name) const
{
    return std::filesystem::path(RE_BUILT_DATA_DIR) / "Worlds" / m_EventPath / name;
}

} // namespace editors_test
