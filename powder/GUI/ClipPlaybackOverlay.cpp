#include "powder/GUI/ClipPlaybackOverlay.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "platform/win32/VirtualKeys.h"
#include "platform/xinput/XInput.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameManager.h"
#include "powder/App/UserManager.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/CountryFlagAtlas.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUILayerServices.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/LevelIntro.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>

namespace
{

constexpr float kPanelSeconds = 5.0f;
constexpr float kPanelFadeInRate = 2.0f;
constexpr float kPanelFadeOutRate = 3.0f;
constexpr float kIdlePresenceSeconds = 60.0f;
constexpr float kActivePresenceSeconds = 30.0f;
// The bar's fades, in seconds after ShowTime: in from 0.5 to 1.0, out from 3.25 to 3.5.
constexpr float kFadeInStart = 0.5f;
constexpr float kFadeInLength = 0.5f;
constexpr float kFadeOutStart = 3.25f;
constexpr float kFadeOutLength = 0.25f;
constexpr float kFullyIn = 1.0f;
constexpr float kHideShowTime = 3.0f;
constexpr float kLongAgo = 1000.0f;

constexpr int kSoundToggle = 185;
constexpr int kSoundHover = 184;
constexpr int kPresenceIdle = 0;
constexpr int kPresenceMenus = 1;
constexpr int kPresenceWatching = 2;
constexpr int kFlagCentreX = 640;
constexpr int kFlagCentreY = 360;

CGameManager* Manager()
{
    return gGlobalGameManager;
}

CGameScene* Scene()
{
    return gGlobalGameManager ? gGlobalGameManager->GetCurrentScene() : nullptr;
}

bool KeyPressed(int nKey)
{
    return Manager() && Manager()->IsKeyPressed(nKey);
}

bool KeyDown(int nKey)
{
    return Manager() && Manager()->IsKeyDown(nKey);
}

bool PadPressed(WORD wButtons)
{
    return Manager() && (Manager()->m_MergedPad.wPressed & wButtons) != 0;
}

bool RightTriggerDown()
{
    return Manager() && Manager()->m_MergedPad.bRightTriggerDown;
}

bool MouseMode()
{
    return Manager() && !Manager()->m_bPadInputMode;
}

void SetPresence(int nPresence)
{
    if (IUserManager* pUsers = GetUserManager())
        pUsers->SetUserPresence(nPresence, 0, 0);
}

void SetLevelMusic(float fVolume, float fVolumeRate, float fPitch, float fPitchRate)
{
    if (IGameAudio* pAudio = GetGameAudio())
        pAudio->SetLevelMusicTarget(fVolume, fVolumeRate, fPitch, fPitchRate);
}

// The clip plays from its first frame and halts at its first marker.
void PlayToFirstMarker(CGUILayer* pLayer)
{
    if (!pLayer)
        return;
    pLayer->PlayVideo(0, 0);
    pLayer->SetVideoSegmentEnd(0, 0);
}

// Shown (halted at a marker) or moving.
bool IsActive(const CGUILayer* pLayer)
{
    return pLayer && pLayer->m_pVideo && (pLayer->m_bPlaying || pLayer->m_bHalted);
}

// No clip moves the strip (a missing clip never holds the bar up).
bool IsIdle(const CGUILayer* pLayer)
{
    return !pLayer || !pLayer->m_pVideo || !pLayer->m_bPlaying;
}

} // namespace

CClipPlaybackOverlay::CClipPlaybackOverlay(CGUILayer* pPanel, CGUILayer* pBar)
    : m_pPanel(pPanel), m_pBar(pBar)
{
    for (CGUILayer*& pButton : m_apButtons)
        pButton = CGUILayer::Create();
    m_pFlag = CGUILayer::Create();
    if (m_pFlag)
        m_pFlag->SetColor(0);
}

CClipPlaybackOverlay::~CClipPlaybackOverlay()
{
    HoldScene(0);
    for (CGUILayer*& pButton : m_apButtons)
    {
        CGUILayer::Destroy(pButton);
        pButton = nullptr;
    }
    CGUILayer::Destroy(m_pFlag);
    m_pFlag = nullptr;
}

void CClipPlaybackOverlay::BeginPlayback()
{
    m_bPanelShown = m_bPanelStarted = m_bPanelLeaving = 0;
    for (CGUILayer* pStrip : {m_pPanel, m_pBar})
    {
        if (!pStrip)
            continue;
        pStrip->PlayVideo(0, 0);
        pStrip->StopVideo(0);
    }
    m_fPanelAlpha = m_fPanelTime = 0.0f;
    const float fNow = GameClockNow();
    m_fShowTime = fNow - kLongAgo;
    m_fLastInputTime = fNow;
    m_bMenuOpen = m_bPresenceIdle = m_bQuitRequested = 0;
    // A new scene: the overlay holds none of its pauses.
    m_bHoldingScene = 0;
    m_nSelection = -1;
    m_EventName.Clear();
    if (Manager())
        Manager()->LoadEventName(m_EventName);
    ShowWatchedFlag();
}

// The flag atlas may be missing (no pictures, no cache folder): the layer then keeps no texture and
// draws nothing.
void CClipPlaybackOverlay::ShowWatchedFlag()
{
    const GameMenu* pMenu = GetGameMenu();
    if (!m_pFlag || !pMenu)
        return;
    CCountryFlagAtlas& atlas = *GetCountryFlagAtlas();
    m_pFlag->SetTexture(atlas.Load());
    // The quad takes the texture's size on the reference screen first, as the leaderboard rows' flags
    // do; the panel then places it on the atlas's reference size, which shows one flag's size.
    m_pFlag->SetPixelCentre(kFlagCentreX, kFlagCentreY, 1.0f);
    m_pFlag->SetColor(0);
    atlas.SetLayerFlag(m_pFlag, static_cast<_scountry_ID>(pMenu->m_WatchedClip.nColumn3));
}

void CClipPlaybackOverlay::Update()
{
    CGameManager* pManager = Manager();
    CGameScene* pScene = Scene();
    if (!pManager || !pScene)
        return;
    const float fNow = pManager->m_fTotalTime;
    m_fBarFadeIn = std::clamp((fNow - m_fShowTime - kFadeInStart) / kFadeInLength, 0.0f, 1.0f);
    m_fBarFadeOut = 1.0f - std::clamp((fNow - m_fShowTime - kFadeOutStart) / kFadeOutLength, 0.0f, 1.0f);
    if (!m_bPanelShown && pScene->m_pLevelIntro && pScene->m_pLevelIntro->IsNearEnd())
    {
        SlidePanelIn();
        m_bPanelStarted = m_bPanelShown = 1;
    }
    if (PadPressed(XINPUT_GAMEPAD_X) || KeyPressed('B'))
        ToggleButtons(fNow);
    UpdatePanel(fNow, GUIFrameTime());
    if (m_bMenuOpen)
        UpdateOpenBar(fNow);
    else
        UpdateClosedBar(fNow);
    if (m_pBar)
        m_pBar->Update();
    if (m_pPanel)
        m_pPanel->Update();
}

void CClipPlaybackOverlay::SlidePanelIn()
{
    PlayToFirstMarker(m_pPanel);
    m_bPanelLeaving = 0;
    m_fPanelAlpha = m_fPanelTime = 0.0f;
}

void CClipPlaybackOverlay::ToggleButtons(float fNow)
{
    PlaySceneSound(kSoundToggle, 1.0f, 1.0f);
    m_bButtonsShown = m_bButtonsShown ? 0 : 1;
    m_fLastInputTime = fNow;
}

// The panel fades in while it slides in and stays, slides out once it has stood five seconds with the
// bar closed, and fades out as it leaves.
void CClipPlaybackOverlay::UpdatePanel(float fNow, float fStep)
{
    (void)fNow;
    if (!IsActive(m_pPanel))
        return;
    if (!m_bPanelLeaving && m_pPanel->IsInMarkedRangeB())
    {
        m_fPanelTime += fStep;
        m_fPanelAlpha += kPanelFadeInRate * fStep;
    }
    if (!m_bPanelLeaving && m_fPanelTime > kPanelSeconds && !m_bMenuOpen)
    {
        m_pPanel->PlayToNextMarker(0);
        m_bPanelLeaving = 1;
    }
    if (m_bPanelLeaving)
        m_fPanelAlpha -= kPanelFadeOutRate * fStep;
    m_fPanelAlpha = std::clamp(m_fPanelAlpha, 0.0f, 1.0f);
}

void CClipPlaybackOverlay::UpdateOpenBar(float fNow)
{
    const bool bMouse = MouseMode();
    bool bClose = bMouse && UpdatePointer(fNow);
    StepPulses(bMouse);
    UpdatePresence(fNow);
    if (IsIdle(m_pBar))
    {
        const auto input = [this, fNow, &bClose](bool bCloses)
        {
            m_fLastInputTime = fNow;
            bClose = bClose || bCloses;
        };
        if (KeyPressed(VK_ESCAPE) || KeyPressed(VK_SPACE) || PadPressed(XINPUT_GAMEPAD_B))
            input(true);
        if (RightTriggerDown() || KeyDown('F'))
            input(true);
        if (PadPressed(XINPUT_GAMEPAD_Y) && m_bPanelStarted)
            input(false);
        if (KeyPressed(VK_RETURN) || PadPressed(XINPUT_GAMEPAD_A))
        {
            m_bQuitRequested = 1;
            input(true);
        }
    }
    if (!bClose)
    {
        // Fully in stays fully in: the fade-out clock never starts while the bar is open.
        if (fNow - m_fShowTime > kFullyIn)
            m_fShowTime = fNow - kFullyIn;
        return;
    }
    HoldScene(0);
    HideBar();
}

bool CClipPlaybackOverlay::UpdatePointer(float fNow)
{
    CGameManager& manager = *Manager();
    if (GameMenu* pMenu = GetGameMenu())
        pMenu->ShowCursor();
    const int nHovered = ButtonUnderPointer();
    if (nHovered != m_nSelection)
    {
        if (nHovered >= 0)
            PlaySceneSound(kSoundHover, 1.0f, 1.0f);
        m_nSelection = nHovered;
    }
    if (nHovered < 0)
    {
        if (manager.IsMouseButtonPressed(0) || manager.m_abMouseButtons[1])
        {
            m_fLastInputTime = fNow;
            return true;
        }
        return false;
    }
    if (!manager.IsMouseButtonReleased(0))
        return false;
    m_fLastInputTime = fNow;
    switch (nHovered)
    {
    case BUTTON_HINTS:
        ToggleButtons(fNow);
        return false;
    case BUTTON_QUIT:
        m_bQuitRequested = 1;
        return true;
    default:
        return true;
    }
}

void CClipPlaybackOverlay::StepPulses(bool bMouse)
{
    const float fStep = GUIFrameTime();
    for (int i = 0; i < BUTTON_COUNT; ++i)
    {
        if (bMouse)
            m_aPulses[i].Step(i == m_nSelection, fStep);
        else
            m_aPulses[i].Reset();
    }
}

// A minute without input shows the player as away; input within the last half minute as in the menus.
void CClipPlaybackOverlay::UpdatePresence(float fNow)
{
    if (fNow > m_fLastInputTime + kIdlePresenceSeconds && !m_bPresenceIdle)
    {
        m_bPresenceIdle = 1;
        SetPresence(kPresenceIdle);
    }
    else if (fNow < m_fLastInputTime + kActivePresenceSeconds && m_bPresenceIdle)
    {
        m_bPresenceIdle = 0;
        SetPresence(kPresenceMenus);
    }
}

void CClipPlaybackOverlay::UpdateClosedBar(float fNow)
{
    (void)fNow;
    if (!IsIdle(m_pBar))
        return;
    // The player quit, the replay has taken the clip's last event, or it drifted from the recording
    // (what follows would no longer be what the player did).
    CGameScene* pScene = Scene();
    const CEventRecorder* pRecorder = pScene ? pScene->m_pRecorder : nullptr;
    const bool bClipEnded = pRecorder && (pRecorder->HasReachedClipEnd() || pRecorder->m_bDesync);
    if (m_bQuitRequested || bClipEnded)
    {
        EndPlayback();
        return;
    }
    const WORD wOpeners =
        XINPUT_GAMEPAD_Y | XINPUT_GAMEPAD_B | XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_BACK | XINPUT_GAMEPAD_START;
    if (PadPressed(wOpeners) || KeyPressed(VK_ESCAPE) || KeyPressed(VK_SPACE) || KeyPressed(VK_RETURN) ||
        (Manager() && Manager()->IsMouseButtonPressed(1)))
    {
        HoldScene(1);
        ShowBar();
    }
}

// The playback ends: the stage end is asked for (it gives the player's own flags back), the scene leaves
// its clip and the menu music comes back.
void CClipPlaybackOverlay::EndPlayback()
{
    CGameManager& manager = *Manager();
    CGameScene* pScene = Scene();
    const int bDrifted = pScene && pScene->m_pRecorder && pScene->m_pRecorder->m_bDesync ? 1 : 0;
    const char* pszWhy = m_bQuitRequested ? "the player quit the playback"
                         : bDrifted       ? "the replay drifted from its recording"
                                          : "the clip has played to its end";
    DebugLogAt("CClipPlaybackOverlay::EndPlayback", "GUI\\ClipPlaybackOverlay.cpp", __LINE__, "%s", pszWhy);
    HideBar();
    m_bQuitRequested = 0;
    manager.RequestStageEnd(0);
    if (pScene)
    {
        pScene->m_bRecording = pScene->m_bPlaying = 0;
        pScene->m_bSharedClip = pScene->m_bLiveDuringClip = 0;
        // The screen the player returns to tells of a replay that could not go on.
        pScene->m_bPlaybackFailed = bDrifted;
        delete pScene->m_pRecorder;
        pScene->m_pRecorder = nullptr;
    }
    manager.SetVCRMode(0);
    if (IGameAudio* pAudio = GetGameAudio())
    {
        pAudio->SetMenuMusicTarget(1.0f, 1.0f, 1.0f, 10.0f);
        pAudio->SetLevelMusicTarget(0.0f, 2.0f, 1.0f, 10.0f);
    }
}

void CClipPlaybackOverlay::ShowBar()
{
    const float fNow = GameClockNow();
    if (m_pPanel && !IsActive(m_pPanel))
    {
        SlidePanelIn();
        m_bPanelShown = 1;
    }
    m_bPanelStarted = 1;
    PlayToFirstMarker(m_pBar);
    m_fShowTime = fNow;
    m_fBarFadeIn = m_fBarFadeOut = 0.0f;
    m_bMenuOpen = 1;
    m_bPresenceIdle = 0;
    m_fLastInputTime = fNow;
    m_nSelection = -1;
    SetPresence(kPresenceMenus);
    // The replay's music slows and fades while it is paused.
    SetLevelMusic(0.0f, 0.25f, 0.3f, 2.5f);
}

void CClipPlaybackOverlay::HideBar()
{
    const float fNow = GameClockNow();
    for (CGUILayer* pStrip : {m_pPanel, m_pBar})
    {
        if (IsActive(pStrip))
            pStrip->PlayToNextMarker(0);
    }
    if (IsActive(m_pPanel))
        m_bPanelLeaving = 1;
    m_fShowTime = fNow - kHideShowTime;
    m_bMenuOpen = m_bPresenceIdle = 0;
    m_nSelection = -1;
    for (TButtonPulse& pulse : m_aPulses)
        pulse.Reset();
    SetPresence(kPresenceWatching);
    SetLevelMusic(1.0f, 2.0f, 1.0f, 2.5f);
    if (GameMenu* pMenu = GetGameMenu(); pMenu && MouseMode())
        pMenu->HideCursor();
}

void CClipPlaybackOverlay::HoldScene(int bHold)
{
    if ((bHold ? 1 : 0) == m_bHoldingScene)
        return;
    if (CGameScene* pScene = Scene())
        pScene->SetPauseHolder(this, bHold);
    m_bHoldingScene = bHold ? 1 : 0;
}

int CClipPlaybackOverlay::ButtonUnderPointer() const
{
    for (int i = 0; i < BUTTON_COUNT; ++i)
    {
        if (m_apButtons[i] && GetPointerEdgeDistance(m_apButtons[i]) < 0.0f)
            return i;
    }
    return -1;
}

const char* CClipPlaybackOverlay::ButtonLabel(int nButton) const
{
    switch (nButton)
    {
    case BUTTON_RESUME:
        return "Resume\r\nPlayback";
    case BUTTON_HINTS:
        return m_bButtonsShown ? "Hide\r\nButtons" : "Show\r\nButtons";
    case BUTTON_FAST_FORWARD:
        return "Fast\r\nForward";
    case BUTTON_QUIT:
        return "Quit\r\nPlayback";
    default:
        return "";
    }
}
