// The editor's update, its mouse, its mode keys and the switches of edit mode.
#include "editors/LevelEditor.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/Render/DebugDraw.h"
#include "editors/CreatureBanks.h"
#include "editors/EditorQuestions.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/EditorFiles/EditorOverlay.h"
#include "powder/Effects/BackScreens.h"
#include "powder/Round/RoundServices.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneViewPixels.h"

#include <cmath>
#include <string>
#include <utility>

namespace
{
constexpr float kCursorRadius = 8.0f;
constexpr float kCursorPulse = 40.0f;
constexpr DWORD kCursorSegments = 20;
constexpr D3DCOLOR kBlack = 0xFF000000u;
constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;
// Refuse writes this prefix and ReportFile recognises a refusal by it, so both must use the same
// constant.
const std::string kRefusedPrefix = "refused: ";

// Zeroing the current and the previous state together leaves no difference between them that could
// read as a press or a release.
void ClearKeyInGame(int nKey)
{
    if (!gGlobalGameManager)
        return;
    gGlobalGameManager->m_anKeys[nKey] = 0;
    gGlobalGameManager->m_anPrevKeys[nKey] = 0;
}
} // namespace

bool EditorMayTouchRounds(const CGameScene& scene)
{
    return (!scene.m_bRecording && !scene.m_bPlaying) || scene.m_bSharedClip;
}

CLevelEditor::CLevelEditor() = default;

CLevelEditor::~CLevelEditor() = default;

void CLevelEditor::ReportFile(std::string line)
{
    if (line.rfind(kRefusedPrefix, 0) == 0)
        DebugLog("level editor: %s\n", line.c_str());
    m_FileReport.push_back(std::move(line));
}

void CLevelEditor::Refuse(const std::string& reason)
{
    ReportFile(kRefusedPrefix + reason);
}

// Update does not replace a fed input, so a press fed once is seen again by the next update unless
// new input is fed or the key is cleared.
void CLevelEditor::FeedInput(const TEditorInput& input)
{
    m_Input = input;
    m_bFedInput = 1;
}

// Mode keys are handled before the mode is tested, so a switch takes effect in the same update.
// The result is the group being dragged with the left button; the target and background modes
// return null.
CPowderGroup* CLevelEditor::Update()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return nullptr;
    if (!m_bFedInput && gGlobalGameManager)
        m_Input = ReadEditorInput(*gGlobalGameManager);
    if (!m_pBanks)
        m_pBanks = std::make_unique<CCreatureBanks>();
    pScene->CountRoundCreatures();
    UpdateMouse(*pScene);
    HandleModeKeys(*pScene);
    if (m_bTargetEditorOn)
    {
        UpdateTargetEditor(*pScene);
        HandleRoundKeys(*pScene);
        return nullptr;
    }
    // The round keys are not run in this mode: Ctrl+S, Ctrl+C and Ctrl+V belong to the LED
    // settings here.
    if (m_bBackgroundEditorOn)
    {
        UpdateBackgroundEditor(*pScene);
        return nullptr;
    }
    return UpdateRoundEditor(*pScene);
}

void CLevelEditor::ForgetPickedBodies()
{
    m_pGrabbedPowder = nullptr;
    m_pGrabbedBall = nullptr;
    m_pHoveredPowder = nullptr;
    m_pHoveredBall = nullptr;
    m_pMovedGroup = nullptr;
}

void CLevelEditor::ForgetActiveObjects()
{
    m_pActiveTarget = nullptr;
    m_nActiveTarget = -1;
    m_pActiveElement = nullptr;
}

CPowderGroup* CLevelEditor::UpdateRoundEditor(CGameScene& scene)
{
    ForgetActiveObjects();
    PickBody(scene);
    DeleteBody(scene);
    GrabAndMove(scene);
    DrawStickyBindings(scene);
    EditFaceAndProps(scene);
    EditColors(scene);
    // Read before CreateBodies and HandleRoundKeys run. The test after them relies on
    // m_pGrabbedPowder being null once its body is gone, since pDragged alone would still point at
    // the old group.
    CPowderGroup* pDragged =
        m_Input.ButtonHeld(kEditorLeftButton) && m_pGrabbedPowder ? m_pGrabbedPowder->m_pGroup : nullptr;
    CreateBodies(scene);
    HandleRoundKeys(scene);
    // A body the round keys removed is no longer dragged.
    if (!m_pGrabbedPowder)
        pDragged = nullptr;
    return pDragged;
}

void CLevelEditor::UpdateMouse(CGameScene& scene)
{
    // Has to come before the new position is stored: the drags work on the difference of the two,
    // so a mouse going from x 2.0 to 2.5 gives a move of 0.5.
    m_vPrevMouse = m_vMouse;
    if (m_Input.bWorldMouse)
        m_vMouse = m_Input.vWorldMouse;
    else
        m_vMouse = WorldPointOfPixel(scene, static_cast<float>(m_Input.nMouseX),
                                     static_cast<float>(m_Input.nMouseY), m_Input.fWidth, m_Input.fHeight);
    // Computed back from the world point instead of taken from the pixels, so the cursor is also
    // right when the input gave a world position.
    float afScreen[2] = {};
    WorldToScreen(afScreen, m_vMouse.x, m_vMouse.y);
    m_vMouseScreen = D3DXVECTOR2(afScreen[0], afScreen[1]);
    DrawCursor(scene);
}

void CLevelEditor::DrawCursor(const CGameScene& scene) const
{
    CDebugDraw* pDraw = GetDeviceDebugDraw();
    if (!m_bMarkersVisible || !pDraw)
        return;
    // The sine makes the radius swing between 7 and 9.
    const float fRadius = kCursorRadius + std::sin(kCursorPulse * scene.m_fRealTime);
    pDraw->AddCircle(nullptr, m_vMouseScreen, fRadius, kCursorSegments, kBlack, 5.0f, TRUE, TRUE);
    pDraw->AddCircle(nullptr, m_vMouseScreen, fRadius, kCursorSegments, kWhite, 3.0f, TRUE, TRUE);
}

// B and T each toggle a mode of their own and are ignored while the other mode is on, so the two
// modes are not on together.
void CLevelEditor::HandleModeKeys(CGameScene& scene)
{
    if (!EditorMayTouchRounds(scene))
        return;
    if (m_Input.Pressed('B') && !m_bTargetEditorOn)
    {
        if (m_bBackgroundEditorOn)
        {
            // Lowered before the question is asked; PromptSaveBackground raises it again when the
            // answer is Cancel.
            m_bBackgroundEditorOn = 0;
            if (m_bBackgroundChanged)
                PromptSaveBackground(scene);
        }
        else if (scene.m_pBackScreens)
        {
            m_bBackgroundEditorOn = 1;
            // An index one past the last screen stands for all screens, so the mode opens with all
            // of them selected.
            m_nSelectedScreen = static_cast<std::uint32_t>(scene.m_pBackScreens->Screens().GetSize());
            m_bBackgroundChanged = 0;
        }
    }
    if (m_Input.Pressed('T') && !m_bBackgroundEditorOn)
    {
        if (!m_bTargetEditorOn)
        {
            m_bTargetEditorOn = 1;
            ReloadCurrentRound(scene);
            return;
        }
        if (m_bTargetsChanged)
        {
            // The modal box can swallow the release of T; a T left in this input or in the game's
            // key table could toggle the mode again.
            m_Input.ClearKey('T');
            ClearKeyInGame('T');
            const int nAnswer = AskTutorialsChanged();
            if (nAnswer == kEditorAnswerCancel)
                return;
            if (nAnswer == kEditorAnswerYes)
                SaveRound(scene);
            else
                ReloadCurrentRound(scene);
        }
        m_bTargetEditorOn = 0;
    }
}

void CLevelEditor::OnEnterEditMode()
{
    LetGoOfHeldCreature();
    m_bBackgroundEditorOn = 0;
    m_bBackgroundChanged = 0;
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    FillBackScreens(*pScene);
    // Playback opens straight in the target editor, without the reload that the T key does, and
    // leaves the playing flag alone. Only a recording is stopped, further down.
    if (pScene->IsClipPlayback())
    {
        m_bTargetEditorOn = 1;
        return;
    }
    if (pScene->m_bRecording)
    {
        pScene->m_bRecording = 0;
        pScene->m_bPlaying = 0;
        if (IRoundServices* pServices = GetRoundServices())
            pServices->SetSwitchTarget(0);
    }
    m_bTargetEditorOn = 0;
}

void CLevelEditor::FillBackScreens(CGameScene& scene)
{
    // Play makes no LED screens; a game started to edit ("--edit") gives the background editor the
    // screens the event's level description names.
    if (scene.m_pBackScreens || !IsEditorOverlayInstalled())
        return;
    auto* pScreens = new CBackScreens();
    pScreens->Create();
    // An empty set is deleted and not kept, because HandleModeKeys takes a non-null m_pBackScreens
    // as leave to open the mode. The next entry into edit mode then tries again.
    if (pScreens->Screens().IsEmpty())
    {
        delete pScreens;
        return;
    }
    scene.m_pBackScreens = pScreens;
}

// Leaving can be called off: Cancel to either question puts m_bEditMode back to 1 and returns
// before the held creature and the grabbed bodies are let go.
void CLevelEditor::OnExitEditMode()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (pScene && EditorMayTouchRounds(*pScene) && m_bTargetEditorOn && m_bTargetsChanged)
    {
        const int nAnswer = AskTutorialsChanged();
        if (nAnswer == kEditorAnswerCancel)
        {
            pScene->m_bEditMode = 1;
            return;
        }
        if (nAnswer == kEditorAnswerYes)
            SaveRound(*pScene);
        else
            ReloadCurrentRound(*pScene);
    }
    if (pScene && m_bBackgroundEditorOn && m_bBackgroundChanged)
    {
        // The flag doubles as the answer: it is lowered first, and if it is up again after the
        // call the designer chose Cancel.
        m_bBackgroundEditorOn = 0;
        PromptSaveBackground(*pScene);
        if (m_bBackgroundEditorOn)
            return;
    }
    LetGoOfHeldCreature();
    m_pGrabbedPowder = nullptr;
    m_pGrabbedBall = nullptr;
    m_pMovedGroup = nullptr;
}
