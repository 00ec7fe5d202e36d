// The score screens' shared part: building the screen and its per-step behaviour after the stars
// (the profile steps, the unlock videos, the recording key, the trophy tips and the buttons).

#include "powder/GUI/BaseScoreMenu.h"

#include "coreengine/Graphics/Text/WideText.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "coreengine/XML/XMLText.h"
#include "coreengine/math/Random.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/App/GameTimer.h"
#include "powder/App/LeaderboardInfo.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserLevelPerformance.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUILayerServices.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/ScoreRecordingKey.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>

namespace
{

// Builds a score screen's layers and runs the later part of its timeline: the run is recorded and
// committed, earned unlock videos play one after another, then the menu and its buttons appear.
// Open puts the state back and creates the bar, buttons and monitor; the star and trophy rows are
// separate calls. Update works through its steps in a fixed order and moves the clocks on last, so
// the steps of one call read the same time. m_fCommitTime and m_fUnlockTime are kScoreTimeUnset
// after Open, and the steps that use them wait until they hold a real time.
constexpr D3DCOLOR kOpaqueWhite = 0xFFFFFFFFu;
constexpr int kItemPlayAgain = 0;
constexpr int kItemNext = 1;
constexpr int kUnlockKinds = 12;
constexpr int kSoundConfirm = 185;
constexpr int kSoundTravel = 165;
constexpr float kUnlockRetry = 0.1f;
constexpr float kUnlockFadeSeconds = 0.25f;
constexpr float kTrophyTipRise = 0.25f;

CGameManager* Manager()
{
    return gGlobalGameManager;
}

IUserInformation* Profile()
{
    return gGlobalGameManager ? gGlobalGameManager->GetUserInfo() : nullptr;
}

CGameTimer& ScoreClock()
{
    return gGameTimers[kTimerScoreMenu4];
}

// Kinds run from 0 to kUnlockKinds - 1, that is 0 to 11. Those without a case of their own (0, 6,
// 7 and 8) share sound 179, and so would a newly added kind.
int UnlockSound(int nKind)
{
    switch (nKind)
    {
    case 1:
    case 4:
        return 176;
    case 2:
        return 180;
    case 3:
        return 175;
    case 5:
        return 177;
    case 9:
    case 10:
        return 178;
    case 11:
        return 181;
    default:
        return 179;
    }
}

// The layer comes straight from CGUILayer::Create and not from AddOwnedLayer, so the caller must
// add it to m_OwnedLayers itself. It starts hidden, and without a parent it is made but not
// attached. Null means the layer could not be created, which each caller checks.
CGUILayer* PictureLayer(CTextureHandle* pTexture, int px, int py, CGUILayer* pParent)
{
    CGUILayer* pLayer = CGUILayer::Create();
    if (!pLayer)
        return nullptr;
    pLayer->SetTexture(pTexture);
    pLayer->SetPixelCentre(px, py, 1.0f);
    pLayer->SetColor(kOpaqueWhite);
    pLayer->Hide();
    if (pParent)
        pParent->AddChild(pLayer);
    return pLayer;
}

} // namespace

CBaseScoreMenu::CBaseScoreMenu() = default;

CBaseScoreMenu::~CBaseScoreMenu()
{
    ReleaseTextureHandle(&m_pBarTexture);
    ReleaseTextureHandle(&m_pMonitorTexture);
    // One video object serves all three star layers, so it is deleted once here and not layer by
    // layer.
    delete m_pStarVideo;
    m_pStarVideo = nullptr;
}

void CBaseScoreMenu::Open()
{
    GameMenu* pMenu = GetGameMenu();
    m_fUnlockTime = kScoreTimeUnset;
    m_nTrophyTipShown = -1;
    m_fFadeAlpha = 1.0f;
    m_pUnlockLayer = nullptr;
    if (pMenu)
        pMenu->m_bScoreAltSelection = 0;

    Initialize(u"ScoreSummary");
    m_fTextScale = 0.0f;
    m_fLineSpacing = 0.0f;
    m_fLayoutFactor = 1.2f;
    // The two buttons lie side by side, so the horizontal flag is set and the flags of the other
    // layouts, as well as the one for no selection, are cleared.
    m_dwFlags = (m_dwFlags | MENUF_HORIZONTAL) &
                ~(MENUF_GRID_2X2 | MENUF_GRID_2X3 | MENUF_VERTICAL | MENUF_SPATIAL | MENUF_NO_SELECTION);
    m_vLineOrigin[0] = m_vLineOrigin[1] = 0.0f;
    m_fAuxScaleX = m_fAuxScaleY = 0.1f;
    // This must come before CreateButtons and CreateMonitor, which attach their layers to m_pRoot.
    // Without a game menu the root is null and the layers stay unattached.
    m_pRoot = pMenu ? pMenu->m_pFrontRoot : nullptr;

    CreateButtons();
    m_vScreenScale[0] = 0.9f;
    m_vScreenScale[1] = 0.8f;
    m_vScreenOffset[0] = 0.0f;
    m_vScreenOffset[1] = 0.05f;
    CreateMonitor();

    // kScoreTimeUnset is FLT_MAX, and the commit and unlock steps test for it before they ask the
    // clock. Clearing m_bResultsRecorded lets UpdateProfileSteps record the new run once.
    m_fRevealStart = m_fStarStart = m_fCommitTime = m_fUnlockTime = kScoreTimeUnset;
    m_bResultsRecorded = 0;
    std::fill(std::begin(m_abTrophyFlashed), std::end(m_abTrophyFlashed), 0);
    std::fill(std::begin(m_abStarShown), std::end(m_abStarShown), 0);

    // RenderStatusLine starts kTimerScoreMenu3 when it finds it not started, so this reset lets
    // the status line play again for the new screen. kTimerScoreMenu1 is started again after the
    // commit.
    ResetAt(gGameTimers, kTimerScoreMenu1);
    ResetAt(gGameTimers, kTimerScoreMenu2);
    ResetAt(gGameTimers, kTimerScoreMenu3);
    CollectScoreMoves();
    ReadHeaderTexts();
}

void CBaseScoreMenu::CreateButtons()
{
    CGameManager* pManager = Manager();
    GameMenu* pMenu = GetGameMenu();
    // The texture is loaded only while the pointer is null and is kept until the destructor
    // releases it, so opening the screen again does not load it twice.
    if (pManager && !m_pBarTexture)
        pManager->LoadGUITexture(String("StageMenuBar.dds"), &m_pBarTexture, 1);
    if ((m_pBarLayer = AddOwnedLayer(nullptr)))
    {
        m_pBarLayer->SetTexture(m_pBarTexture);
        m_pBarLayer->SetTransform(D3DXVECTOR3(0.0f, -0.5f, 0.0f), D3DXVECTOR3(1.0f, 1.0f, 1.0f),
                                  kGUIReferenceWidth, kGUIReferenceHeight, 0);
        m_pBarLayer->SetColor(kOpaqueWhite);
        m_pBarLayer->Hide();
        if (m_pRoot)
            m_pRoot->AddChild(m_pBarLayer);
    }
    // The order must match kItemPlayAgain and kItemNext, because the place in m_ItemLayers is the
    // item number used for the pictures, the labels and the selection. A button that cannot be
    // created leaves the list short, and UpdateButtonPictures and RenderLabels then do nothing
    // instead of indexing past its end.
    const int anX[2] = {188, 297};
    const EGUITexture aePicture[2] = {GUITEX_SUMMARY_REPLAY, GUITEX_SUMMARY_CONTINUE};
    for (int i = 0; i < 2; ++i)
    {
        CGUILayer* pButton =
            PictureLayer(pMenu ? pMenu->GetTexture(aePicture[i]) : nullptr, anX[i], 536, m_pRoot);
        if (!pButton)
            continue;
        m_OwnedLayers.Add(pButton);
        m_ItemLayers.Add(pButton);
    }
}

void CBaseScoreMenu::CreateMonitor()
{
    CGameManager* pManager = Manager();
    GameMenu* pMenu = GetGameMenu();
    if (pManager && !m_pMonitorTexture)
        pManager->LoadTexture(String("Score\\Top_Red_Score_Monitor.dds"), &m_pMonitorTexture, 1);
    CGUILayer* pMonitor = PictureLayer(m_pMonitorTexture, 639, 62, m_pRoot);
    if (!pMonitor)
        return;
    if (pMenu)
        pMonitor->SetMask(pMenu->GetTexture(GUITEX_TWO_MAIN_MONITOR_MATTE), m_pRoot);
    m_OwnedLayers.Add(pMonitor);
    m_pMonitorLayer = pMonitor;
}

void CBaseScoreMenu::ShowScreenLayers()
{
    if (m_pMonitorLayer)
        m_pMonitorLayer->Show();
    for (CGUILayer* pSlot : m_StatSlots)
        pSlot->Show();
    for (CGUILayer* pBadge : m_TrophyBadges)
        pBadge->Show();
}

// This goes through AddOwnedLayer, so unlike a layer from PictureLayer the result must not be
// added to m_OwnedLayers again.
CGUILayer* CBaseScoreMenu::CreateClipLayer(const char* pszClip, int px, int py)
{
    CGUILayer* pLayer = AddOwnedLayer(nullptr);
    if (!pLayer)
        return nullptr;
    if (pszClip)
        pLayer->SetVideo(String(pszClip));
    pLayer->SetPixelCentre(px, py, 1.0f);
    pLayer->SetColor(kOpaqueWhite);
    pLayer->Hide();
    if (m_pRoot)
        m_pRoot->AddChild(pLayer);
    return pLayer;
}

float ScoreClockTime()
{
    return ScoreClock().GetElapsedTime();
}

// A lowest pitch of 0.8 and a random value of 0.5 give 0.8 + 0.4 * 0.5 = 1.0. The random part
// keeps repeated whooshes from sounding the same.
void PlayScoreWhoosh(float fLowestPitch)
{
    constexpr int kSoundWhoosh = 45;
    PlaySceneSound(kSoundWhoosh, 1.0f, fLowestPitch + 0.4f * DCR_GetRandomUnit());
}

int CurrentEventType()
{
    const CGameManager* pManager = Manager();
    const CGameLevelData* pEvent = pManager ? pManager->GetCurrentLevelData() : nullptr;
    return pEvent ? pEvent->m_nTargetType : 0;
}

// UpdateUnlockVideos calls this when no unlock is left to show, so the player gets the buttons
// only after the last video.
void CBaseScoreMenu::ShowMenuAndButtons()
{
    Show();
    if (m_pBarLayer)
        m_pBarLayer->Show();
    for (CGUILayer* pButton : m_ItemLayers)
        pButton->Show();
}

// The texts are cleared first so that without a manager the header is empty and does not keep the
// previous event's names. They are read once in Open and then only drawn.
void CBaseScoreMenu::ReadHeaderTexts()
{
    m_EventName.Clear();
    m_EventTypeName.Clear();
    m_DifficultyName.Clear();
    m_nDifficultyColor = 0;
    if (const CGameManager* pManager = Manager())
    {
        pManager->LoadEventName(m_EventName);
        pManager->GetEventTypeName(m_EventTypeName);
        pManager->GetDifficultyName(m_DifficultyName, m_nDifficultyColor);
    }
}

void CBaseScoreMenu::CreateStars()
{
    CGameManager* pManager = Manager();
    if (pManager && !m_pStarVideo)
        pManager->LoadGUIVideo(String("Score\\Score_Star2.bik"), &m_pStarVideo, 1, 0, 0);
    const int anX[kScoreStarCount] = {420, 475, 530};
    for (int i = 0; i < kScoreStarCount; ++i)
    {
        CGUILayer* pStar = AddOwnedLayer(nullptr);
        // The pointer is stored even when it is null, so a failed creation does not leave a
        // pointer from an earlier opening behind. CollectFadingLayers skips null stars.
        m_pStarLayers[i] = pStar;
        if (!pStar)
            continue;
        if (m_pStarVideo)
            pStar->SetVideoObject(m_pStarVideo, 0);
        pStar->SetPixelCentre(anX[i], 318, 1.0f);
        pStar->SetColor(kOpaqueWhite);
        pStar->AddVideoMarker(60, 0);
        pStar->Hide();
        pStar->StopVideo(0);
        if (m_pRoot)
            m_pRoot->AddChild(pStar);
    }
}

// Makes the six star slots first, then one badge for each trophy slot of the event that is in use.
// The star slots do not depend on the event, so they exist even when there is no current one.
void CBaseScoreMenu::CreateTrophyRow()
{
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = Manager();
    for (int i = 0; i < kStatSlotCount; ++i)
    {
        CGUILayer* pSlot = PictureLayer(pMenu ? pMenu->GetTexture(GUITEX_SMALL_GRAY_STAR) : nullptr,
                                        g_StatSlotX[i], 637, m_pRoot);
        if (!pSlot)
            continue;
        // PictureLayer centres at scale 1, so the slot is placed a second time to get its 0.85
        // scale. DrawStatTexts uses the same scale when it moves the slots.
        pSlot->SetPixelCentre(g_StatSlotX[i], 637, 0.85f);
        m_StatSlots.Add(pSlot);
        m_OwnedLayers.Add(pSlot);
    }
    const CGameLevelData* pEvent = pManager ? pManager->GetCurrentLevelData() : nullptr;
    if (!pEvent)
        return;
    IUserInformation* pProfile = Profile();
    const CUserLevelPerformance* pRecord = pProfile ? pProfile->GetCurrentLevelRecord() : nullptr;
    for (int k = 0; k < CGameLevelData::kTrophySlots; ++k)
    {
        if (pEvent->m_nTrophyType[k] == 0)
            continue;
        // Without a profile or a record for this event the trophy counts as not won and the badge
        // gets the red picture.
        const bool bWon = pRecord && pRecord->Trophy[k];
        CTextureHandle* pPicture =
            pMenu ? pMenu->GetTexture(bWon ? GUITEX_TROPHY_STILL : GUITEX_TROPHY_RED) : nullptr;
        CGUILayer* pBadge = PictureLayer(pPicture, 0, 536, m_pRoot);
        if (!pBadge)
            continue;
        // The size is read before the badge is added, so the badges slide from x = 0 to 450, 525
        // and 600. AddTrophyFlash computes its position with the same numbers; change both
        // together or the flash will miss its badge.
        pBadge->AnimateToPixelCentre(450 + 75 * m_TrophyBadges.GetSize(), 536, 1.0f, 0.5f);
        if (pMenu)
            pBadge->SetMask(pMenu->GetTexture(GUITEX_TWO_SMALL_MONITOR_MATTE), m_pRoot);
        m_TrophyBadges.Add(pBadge);
        m_OwnedLayers.Add(pBadge);
    }
}

void CBaseScoreMenu::AddTrophyFlash(int nIndex)
{
    GameMenu* pMenu = GetGameMenu();
    CGUILayer* pFlash = AddOwnedLayer(nullptr);
    if (!pFlash)
        return;
    if (CVideoWrapper* pClip = pMenu ? pMenu->GetClip(GUICLIP_SMALL_TROPHY) : nullptr)
        pFlash->SetVideoObject(pClip, 0);
    pFlash->SetPixelCentre(450 + 75 * nIndex, 536, 1.0f);
    pFlash->SetColor(kOpaqueWhite);
    if (m_pRoot)
        m_pRoot->AddChild(pFlash);
    pFlash->PlayVideo(0, 0);
    m_TrophyFlashes.Add(pFlash);
    PlaySceneSound(194, 1.0f, 1.0f);
}

// UpdateUnlockVideos comes before UpdateUnlockFade, so a video started in this step is already in
// m_pUnlockLayer when the fade is worked out. A replay started by the recording key returns at
// once, and the tips, buttons and clocks are then left alone for this step.
int CBaseScoreMenu::Update()
{
    UpdateButtonPictures();
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = Manager();
    if (pMenu && (!pManager || !pManager->HasPendingSerial(1)))
        pMenu->UpdateDrobbleTVPanel();
    UpdateProfileSteps();
    UpdateUnlockVideos();
    UpdateUnlockFade();
    if (UpdateRecordingKey())
        return 1;
    UpdateTrophyTips();
    UpdateButtons();
    UpdateClocks();
    return m_bAccepted;
}

void CBaseScoreMenu::UpdateButtonPictures()
{
    GameMenu* pMenu = GetGameMenu();
    if (!pMenu || m_ItemLayers.GetSize() < 2)
        return;
    const int bGrey = m_bHidden != 0 ? 1 : 0;
    // m_bGreyButtons starts at -1, which equals neither 0 nor 1, so the first step sets the
    // pictures. After that they are changed only when m_bHidden switches between zero and
    // non-zero.
    if (bGrey == m_bGreyButtons)
        return;
    m_bGreyButtons = bGrey;
    m_ItemLayers[kItemPlayAgain]->SetTexture(
        pMenu->GetTexture(bGrey ? GUITEX_SUMMARY_REPLAY_BW : GUITEX_SUMMARY_REPLAY));
    m_ItemLayers[kItemNext]->SetTexture(
        pMenu->GetTexture(bGrey ? GUITEX_SUMMARY_CONTINUE_BW : GUITEX_SUMMARY_CONTINUE));
}

void CBaseScoreMenu::UpdateProfileSteps()
{
    IUserInformation* pProfile = Profile();
    CGameTimer& clock = ScoreClock();
    // Runs in the first step that finds the score clock started. The flag is set even without a
    // profile, so the step is not tried again.
    if (clock.IsStarted() && !m_bResultsRecorded)
    {
        if (pProfile)
            pProfile->OnEventFinished();
        m_bResultsRecorded = 1;
    }
    // HasPassed holds only in the step in which the clock crosses the time, so the commit runs
    // once although m_fCommitTime keeps its value. The results are committed before UpdateProgress
    // is called.
    if (m_fCommitTime != kScoreTimeUnset && clock.HasPassed(m_fCommitTime))
    {
        if (pProfile)
            pProfile->CommitLevelResults(1);
        if (CGameManager* pManager = Manager())
            pManager->UpdateProgress();
        gGameTimers[kTimerScoreMenu1].Start(0.0f, 1);
    }
}

// Shows one unlock each time m_fUnlockTime passes and then moves that time on, which brings the
// method back for the next one. When no kind is left the time stays where it is, so the chain ends
// with the menu and the level music being brought up.
void CBaseScoreMenu::UpdateUnlockVideos()
{
    if (m_fUnlockTime == kScoreTimeUnset || !ScoreClock().HasPassed(m_fUnlockTime))
        return;
    IUserInformation* pProfile = Profile();
    int nKind = -1;
    // The loop stops at the first kind the profile hands over, so lower kinds are shown first and
    // a single pass takes no more than one event.
    for (int i = 0; i < kUnlockKinds && nKind < 0; ++i)
    {
        if (pProfile && pProfile->TakeUnlockEvent(i, -1, -1))
            nKind = i;
    }
    if (nKind < 0)
    {
        ShowMenuAndButtons();
        if (IGameAudio* pAudio = GetGameAudio())
            pAudio->SetLevelMusicTarget(1.0f, 1.0f, 1.0f, 10.0f);
        return;
    }
    CGameManager* pManager = Manager();
    CVideoWrapper* pVideo = pManager ? pManager->GetUnlockVideo(nKind) : nullptr;
    if (!pVideo)
    {
        // The time has just passed and would not pass again, so without this step forward the menu
        // and buttons would never be shown. The search runs again 0.1 s later.
        m_fUnlockTime += kUnlockRetry;
        return;
    }
    if (m_pUnlockLayer)
    {
        // The pointer has to leave m_OwnedLayers before the layer is destroyed, or the list would
        // keep a dead pointer.
        m_OwnedLayers.Remove(m_pUnlockLayer);
        CGUILayer::Destroy(m_pUnlockLayer);
    }
    m_pUnlockLayer = AddOwnedLayer(nullptr);
    if (m_pUnlockLayer)
    {
        m_pUnlockLayer->SetVideoObject(pVideo, 1);
        m_pUnlockLayer->SetPixelCentre(640, 250, 1.0f);
        m_pUnlockLayer->SetColor(kOpaqueWhite);
        m_pUnlockLayer->Show();
        m_pUnlockLayer->PlayVideo(0, 0);
        if (m_pRoot)
            m_pRoot->AddChild(m_pUnlockLayer);
    }
    PlaySceneSound(UnlockSound(nKind), 1.0f, 1.0f);
    // With the unlock time at 5.0 s and a 3.0 s video the next search comes at 8.5 s. The extra
    // half second leaves room for the 0.25 s fade back in between two videos.
    m_fUnlockTime += pVideo->GetDuration() + 0.5f;
    CGUILayer* apFading[5] = {};
    const int nFading = CollectFadingLayers(apFading);
    for (int i = 0; i < nFading; ++i)
        apFading[i]->FadeOut(kUnlockFadeSeconds);
}

// Packs the layers that exist to the front of the array and returns their number; entries from
// there on are not written. The array size of 5 matches the list below, so a new layer here also
// needs larger arrays in both callers.
int CBaseScoreMenu::CollectFadingLayers(CGUILayer* apLayers[5]) const
{
    int n = 0;
    for (CGUILayer* pLayer :
         {m_pSlotFrameLayer, m_pIconFrameLayer, m_pStarLayers[0], m_pStarLayers[1], m_pStarLayers[2]})
    {
        if (pLayer)
            apLayers[n++] = pLayer;
    }
    return n;
}

void CBaseScoreMenu::UpdateUnlockFade()
{
    m_fFadeAlpha = 1.0f;
    if (!m_pUnlockLayer)
        return;
    CGUILayer* apFading[5] = {};
    const int nFading = CollectFadingLayers(apFading);
    // Takes the lowest alpha among the layers, read from the top byte of the colour: 0x80 gives
    // 128 / 255, about 0.5. With no layers to fade the value stays 1.
    for (int i = 0; i < nFading; ++i)
        m_fFadeAlpha = std::min(m_fFadeAlpha, static_cast<float>(apFading[i]->GetDrawColor() >> 24) / 255.0f);
    // Once the video has stopped, its layer is removed and the pointer cleared. The cleared
    // pointer also makes the fade back in start just once, since the next step returns early.
    if (m_pUnlockLayer->m_bPlaying)
        return;
    m_OwnedLayers.Remove(m_pUnlockLayer);
    CGUILayer::Destroy(m_pUnlockLayer);
    m_pUnlockLayer = nullptr;
    for (int i = 0; i < nFading; ++i)
        apFading[i]->FadeIn(kUnlockFadeSeconds);
}

// Returns 1 only when the replay has really been set up, which ends Update for this step. If
// ReplayRecordedRun refuses, the menu's state is not touched and the screen goes on as before.
int CBaseScoreMenu::UpdateRecordingKey()
{
    CGameManager* pManager = Manager();
    if (!pManager || !pManager->IsKeyPressed('P'))
        return 0;
    if (!ReplayRecordedRun(*pManager))
        return 0;
    if (GameMenu* pMenu = GetGameMenu())
    {
        pMenu->PushHistory(GMS_SCORE);
        pMenu->m_bClipReplay = 1;
        pMenu->StartStage(1);
    }
    return 1;
}

// Works in two states: with m_nTrophyTipShown at -1 it looks for a badge under the pointer,
// otherwise it waits for the pointer to leave that badge. A distance below 0 opens the tip and one
// above 0 closes it, so a pointer exactly on the edge changes nothing.
void CBaseScoreMenu::UpdateTrophyTips()
{
    GameMenu* pMenu = GetGameMenu();
    if (!pMenu || pMenu->m_bTransition)
        return;
    if (m_nTrophyTipShown < 0)
    {
        if (!pMenu->IsCursorShown())
            return;
        for (int i = 0; i < m_TrophyBadges.GetSize() && m_nTrophyTipShown < 0; ++i)
        {
            if (GetPointerEdgeDistance(m_TrophyBadges[i]) < 0.0f)
                ShowTrophyInfo(i);
        }
        return;
    }
    // The index is compared with the list size first, so an index beyond the list counts as left
    // and is not used to read a badge.
    const bool bLeft = m_nTrophyTipShown >= m_TrophyBadges.GetSize() ||
                       GetPointerEdgeDistance(m_TrophyBadges[m_nTrophyTipShown]) > 0.0f;
    if (pMenu->IsCursorShown() && !bLeft)
        return;
    m_nTrophyTipShown = -1;
    // The tip is faded out only while m_nTrophyCursor is -1; with another value it stays on
    // screen, though this screen no longer tracks it.
    if (pMenu->m_nTrophyCursor == -1)
        pMenu->FadeOutTrophyTip();
}

void CBaseScoreMenu::ShowTrophyInfo(int nIndex)
{
    GameMenu* pMenu = GetGameMenu();
    const CGameManager* pManager = Manager();
    const CGameLevelData* pEvent = pManager ? pManager->GetCurrentLevelData() : nullptr;
    if (!pMenu || !pEvent || nIndex < 0 || nIndex >= CGameLevelData::kTrophySlots ||
        nIndex >= m_TrophyBadges.GetSize() || pEvent->m_nTrophyType[nIndex] == 0)
        return;
    const char16_t* pszTip =
        GetLocalizedStringsBank().GetTrophyTip(pEvent->m_nTrophyType[nIndex], pEvent->m_nTrophyValue[nIndex]);
    // This is a copy, so raising y places the tip above the badge without moving the badge itself.
    D3DXVECTOR3 vAt = m_TrophyBadges[nIndex]->m_vPosition;
    vAt.y += kTrophyTipRise;
    String tip;
    XMLTextToString(pszTip, static_cast<int>(WideTextLength(pszTip)), tip);
    pMenu->ShowTrophyTip(vAt, tip);
    // Set only after every check has passed. When a badge is refused the index stays negative, and
    // the loop in UpdateTrophyTips goes on to the next one.
    m_nTrophyTipShown = nIndex;
}

// The null check on the game menu here also covers PlayAgain, GoNext and OpenEventBoard, which use
// the menu pointer without testing it.
void CBaseScoreMenu::UpdateButtons()
{
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = Manager();
    // While the manager's transition runs, the menu base takes no input: the acceptance of the step
    // that started it is still set and must not act again.
    if (!pMenu || pMenu->m_bTransition)
        return;
    // An accepted item is handled before m_bHidden and the keys are looked at. If the selection is
    // neither button, the acceptance is dropped so that Update does not report it.
    if (m_bAccepted)
    {
        if (m_nSelection == kItemPlayAgain)
            PlayAgain();
        else if (m_nSelection == kItemNext)
            GoNext();
        else
            m_bAccepted = 0;
        return;
    }
    if (m_bHidden)
        return;
    // Escape does the same as Next and wins over a click on the panel in the same step.
    if (pManager && pManager->IsKeyDown(VK_ESCAPE))
        GoNext();
    else if (pMenu->m_bPanelClicked)
        OpenEventBoard();
}

// Asks the current scene for a restart under a new attempt serial and switches the menu to the
// loading state. Without a manager only the menu side happens.
void CBaseScoreMenu::PlayAgain()
{
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = Manager();
    PlaySceneSound(kSoundConfirm, 1.0f, 1.0f);
    if (pManager)
    {
        pManager->NextAttemptSerial();
        pManager->PlayLevelMusic(1);
        if (CGameScene* pScene = pManager->GetCurrentScene())
            pScene->RequestRestart();
        pManager->m_fBlurAmount = 1.0f;
    }
    pMenu->SetState(GMS_LOADING, 0);
    if (CGUILayer* pFront = pMenu->m_pFrontRoot)
    {
        pFront->PlayVideoSegment(8, 0);
        pFront->SetVideoSegmentEnd(9, 0);
        pFront->PlayToNextMarker(0);
    }
    PlaySceneSound(kSoundTravel, 1.0f, 1.0f);
    pMenu->FadeOutTrophyTip();
}

// Without a theme notification the way leads to the events screen, with the score screen put in
// the history. With one it leads to the themes screen, nothing is put in the history, and the
// front layer plays its segment.
void CBaseScoreMenu::GoNext()
{
    GameMenu* pMenu = GetGameMenu();
    PlaySceneSound(kSoundConfirm, 1.0f, 1.0f);
    if (pMenu->m_nUnlockedTheme == IGameMenu::kNoNotification)
    {
        pMenu->PushHistory(GMS_SCORE);
        pMenu->SetState(GMS_EVENTS, 1);
    }
    else
    {
        pMenu->SetState(GMS_THEMES, 0);
        if (CGUILayer* pFront = pMenu->m_pFrontRoot)
        {
            pFront->PlayVideoSegment(2, 0);
            pFront->SetVideoSegmentEnd(3, 0);
            pFront->PlayToNextMarker(0);
        }
        PlaySceneSound(kSoundTravel, 1.0f, 1.0f);
    }
    pMenu->FadeOutTrophyTip();
}

// The panel was clicked: the event's board on the leaderboards screen, skipping training events, which
// have none.
void CBaseScoreMenu::OpenEventBoard()
{
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = Manager();
    if (!pManager)
        return;
    if (const CGameStage* pStage = pManager->GetCurrentStage(); pStage && pStage->m_Events.GetSize() > 0)
    {
        // The count limits the search to one round, so a stage made up only of training events
        // still ends the loop.
        for (int n = 0; n < pStage->m_Events.GetSize(); ++n)
        {
            const CGameLevelData* pEvent = pManager->GetCurrentLevelData();
            if (!pEvent || pEvent->m_nTargetType != CGameLevelData::kTrainingType)
                break;
            // The modulo wraps past the end: with 5 events and event 4 current, (4 + 1) % 5
            // selects event 0. This changes the manager's current event, which the board lookup
            // and the m_nLast values below then read, so they must stay after the loop.
            pManager->SelectEvent((pManager->m_nCurrentEvent + 1) % pStage->m_Events.GetSize());
        }
    }
    pMenu->m_nLeaderboardBoard =
        FindLeaderboardIndex(pManager->m_nCurrentTheme, pManager->m_nCurrentStage, pManager->m_nCurrentEvent);
    pMenu->m_nLeaderboardFilter = 2;
    pMenu->PushHistory(GMS_EVENTS);
    pMenu->m_nLastTheme = pManager->m_nCurrentTheme;
    pMenu->m_nLastStage = pManager->m_nCurrentStage;
    pMenu->m_nLastEvent = pManager->m_nCurrentEvent;
    pMenu->SetState(GMS_LEADERBOARDS, 1);
}

// Nothing advances until the score clock has been started, and the two other timers move only once
// they are running themselves.
void CBaseScoreMenu::UpdateClocks()
{
    if (!ScoreClock().IsStarted())
        return;
    ScoreClock().UpdateElapsed();
    for (int nTimer : {kTimerScoreMenu1, kTimerScoreMenu2})
    {
        if (gGameTimers[nTimer].IsStarted())
            gGameTimers[nTimer].UpdateElapsed();
    }
}
