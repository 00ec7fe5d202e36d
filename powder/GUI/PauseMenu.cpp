/*
 * Drives the pause menu: its lines, the animated character, the questions it asks and the change
 * to the next state. Open builds the list, and Update looks first for an answered message box,
 * then for an accepted line, then for Escape. Act carries out a line, and TakeAnswer reads a box's
 * answer by means of m_bSkipConfirmPending and m_bSkipConfirmed. The ways out go through CloseTo,
 * which ties the state change to the pause root's closing clip. Render adds the skip countdown,
 * the skip question and the shame card.
 */
#include "powder/GUI/PauseMenu.h"

#include "coreengine/Graphics/Text/TextObject.h"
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
#include "powder/App/UserManager.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuText.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>

namespace
{

constexpr int kSoundWhoosh = 46;
constexpr int kSoundNegativeBomb = 69;
constexpr int kSoundNothingToMain = 156;
constexpr int kSoundNothingToTwoScreens = 164;
constexpr int kPauseRootClosing = 1;
constexpr int kFrontTwoScreens = 7;
constexpr int kFrontTwoScreensEnd = 8;
constexpr int kDrobbleTVView = 2;
constexpr unsigned kCharacterEndFrame = 55;
constexpr float kIdlePauseLongest = 3.0f;
constexpr float kPresenceIdleAfter = 60.0f;
constexpr float kPresenceBackWithin = 30.0f;
constexpr float kCountdownTextScale = 0.00025f;
constexpr float kQuestionTextScale = 0.00045f;
constexpr int kPaletteText = 10;
constexpr int kPaletteWarning = 4;
constexpr int kPaletteCard = 13;
constexpr float kLinesLeft = -0.215f;
constexpr float kLinesTopWithSkip = 0.46f;
constexpr float kLinesTop = 0.40f;

// The order has to match the LINE_ values, since Open adds the lines by index and Act switches on
// the selected index. Skip Event stands last because it is left out when no skip is offered, and
// the other indices must not shift.
constexpr const char16_t* kLines[] = {u"Resume Event", u"Restart Event", u"Drobble TV", u"Show Off Area",
                                      u"Options",      u"Exit Event",    u"Skip Event"};

CGameManager* Manager()
{
    return gGlobalGameManager;
}

void Sound(int nSound)
{
    PlaySceneSound(nSound, 1.0f, 1.0f);
}

void PlaySegmentToNextMarker(CGUILayer* pLayer, unsigned nSegment)
{
    if (!pLayer)
        return;
    pLayer->PlayVideoSegment(nSegment, 0);
    pLayer->PlayToNextMarker(0);
}

// The same timer decides in Open whether a skip is offered; here its elapsed time measures the
// wait before the skip may be used.
float SecondsSinceFailuresBegan()
{
    return gGameTimers[kTimerRoundLogicAtLoad].GetElapsedTime();
}

} // namespace

// Pausing moves the level music to a target of 0 and resuming moves it back to 1. The menu music
// goes to 0 on resuming, and on pausing just when the second argument asks for it. Without an
// audio object nothing happens.
void SetPauseMusic(int bPaused, int bMenuMusicToo)
{
    IGameAudio* pAudio = GetGameAudio();
    if (!pAudio)
        return;
    if (bPaused)
    {
        pAudio->SetLevelMusicTarget(0.0f, 0.25f, 0.3f, 2.5f);
        if (bMenuMusicToo)
            pAudio->SetMenuMusicTarget(0.0f, 2.0f, 1.0f, 2.5f);
        return;
    }
    pAudio->SetLevelMusicTarget(1.0f, 2.0f, 1.0f, 2.5f);
    pAudio->SetMenuMusicTarget(0.0f, 5.0f, 1.0f, 10.0f);
}

void CPauseMenu::Open()
{
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = Manager();
    // The menu music is included just when the pause menu is not visible yet, so m_bPauseVisible
    // is read before Show is called below.
    SetPauseMusic(1, pMenu && !pMenu->m_bPauseVisible);
    m_bSkipConfirmPending = 0;
    m_bSkipConfirmed = 0;
    m_pShameCardLayer = nullptr;
    IUserInformation* pProfile = pManager ? pManager->GetUserInfo() : nullptr;
    const CUserLevelPerformance* pRecord = pProfile ? pProfile->GetCurrentLevelRecord() : nullptr;
    // A skip needs a running timer and an event that is not completed yet. A missing profile or
    // record counts as not completed.
    m_bSkipOffered =
        !(pRecord && pRecord->Complete) && gGameTimers[kTimerRoundLogicAtLoad].IsStarted() ? 1 : 0;
    Initialize(u" Pause Menu ");
    for (int i = 0; i <= LINE_EXIT; ++i)
        AddLine(kLines[i]);
    if (m_bSkipOffered)
        AddLine(kLines[LINE_SKIP]);
    m_bFullList = 1;
    m_dwFlags = MENUF_VERTICAL;
    m_pRoot = pMenu ? pMenu->m_pPauseRoot : nullptr;
    BuildCharacter(m_pRoot);
    gGameTimers[kTimerPauseMenu].Reset();
    m_bPresenceIdle = 0;
    m_vLineOrigin[0] = kLinesLeft;
    // The seventh line needs more room, so the list starts at 0.46 in place of 0.40 when the skip
    // is offered.
    m_vLineOrigin[1] = m_bSkipOffered ? kLinesTopWithSkip : kLinesTop;
    m_fTextScale = 0.3f;
    m_fLineSpacing = -0.025f;
    m_nSelection = LINE_RESUME;
    Show();
}

// Creates the character's layer and starts its clip, which stops at marker 0, frame 55. The layer
// is added to m_OwnedLayers even when there is no root to attach it to. If the layer cannot be
// created the menu works without it, as AnimateCharacter checks the pointer.
void CPauseMenu::BuildCharacter(CGUILayer* pRoot)
{
    GameMenu* pMenu = GetGameMenu();
    m_pCharacter = CGUILayer::Create();
    if (!m_pCharacter)
        return;
    m_pCharacter->SetVideoObject(pMenu ? pMenu->GetClip(GUICLIP_PAUSE_DROBBLE) : nullptr, 1);
    m_pCharacter->SetPixelCentre(205, 454, 1.0f);
    m_pCharacter->Hide();
    m_pCharacter->AddVideoMarker(kCharacterEndFrame, 0);
    m_pCharacter->PlayVideo(0, 0);
    m_pCharacter->SetVideoSegmentEnd(0, 0);
    if (pRoot)
        pRoot->AddChild(m_pCharacter);
    m_OwnedLayers.Add(m_pCharacter);
}

// After its animation the character waits up to three seconds, then plays it again.
void CPauseMenu::AnimateCharacter()
{
    if (!m_pCharacter || !m_pCharacter->m_pVideo || m_pCharacter->m_bPlaying)
        return;
    CGameTimer& idle = gGameTimers[kTimerPauseMenu];
    if (!idle.IsStarted())
    {
        // The wait is a random share of three seconds, for example 1.5 s for a random value of
        // 0.5. The timer runs just between two plays: it starts when the clip is found stopped and
        // is reset when the clip starts again.
        idle.Start(kIdlePauseLongest * DCR_GetRandomUnit(), 1);
        return;
    }
    if (!idle.IsExpired())
        return;
    m_pCharacter->PlayVideo(0, 0);
    m_pCharacter->SetVideoSegmentEnd(0, 0);
    idle.Reset();
}

int CPauseMenu::Update()
{
    AnimateCharacter();
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = Manager();
    if (!pMenu || !pManager)
        return m_bAccepted;
    const bool frontPlaying = pMenu->m_pFrontRoot && pMenu->m_pFrontRoot->m_bPlaying;
    const bool pausePlaying = pMenu->m_pPauseRoot && pMenu->m_pPauseRoot->m_bPlaying;
    // This has to come before the accepted line is looked at. Act leaves m_bAccepted set when it
    // opens the exit or the skip question, so the same line would be carried out again and its
    // answer left unread; TakeAnswer clears the flag.
    if (pMenu->IsMessageBoxAnswered())
    {
        TakeAnswer();
        return 0;
    }
    // An accepted line waits until the front root has stopped playing and no box is open. The
    // range check keeps an index outside the list away from Act.
    if (m_bAccepted && !frontPlaying && !pMenu->m_bMessageBoxOpen && m_nSelection >= 0 &&
        m_nSelection < m_Lines.GetSize())
    {
        if (IUserManager* pUsers = GetUserManager())
            pUsers->SetUserPresence(1, 0, 0);
        // Choosing a line counts as activity, so the idle flag is cleared along with the presence
        // just sent.
        m_bPresenceIdle = 0;
        Act(m_nSelection);
        return 1;
    }
    // Escape does nothing while the pause root plays, a box is open or a transition runs, so a
    // second press cannot start the closing again halfway through.
    if (pManager->IsKeyPressed(VK_ESCAPE) && !pausePlaying && !pMenu->m_bMessageBoxOpen &&
        !pMenu->m_bTransition)
    {
        Sound(kSoundBoxCancel);
        Resume();
        return 0;
    }
    if (!pMenu->m_bTransition)
        UpdatePresence();
    return m_bAccepted;
}

// One box answer can belong to three questions. With m_bSkipConfirmPending set it answers the skip
// question, with m_bSkipConfirmed set it closes the "Thanks" box, and with neither it answers the
// exit question. AcceptSkip moves from the first case to the second, so a skip takes two boxes. A
// "no" in the first or last case leaves the menu open.
void CPauseMenu::TakeAnswer()
{
    GameMenu* pMenu = GetGameMenu();
    const int yes = pMenu->TakeMessageBoxAnswer();
    m_bAccepted = 0;
    if (m_bSkipConfirmPending)
    {
        m_bSkipConfirmPending = 0;
        if (yes)
            AcceptSkip();
        else
            m_bSkipConfirmed = 0;
        return;
    }
    if (m_bSkipConfirmed)
    {
        // The card joins the owned layers and the pause root before LeaveEvent starts the root's
        // closing clip. The value of the answer does not matter here, as the "Thanks" box has
        // nothing to decline.
        if (m_pShameCardLayer)
        {
            m_OwnedLayers.Add(m_pShameCardLayer);
            if (pMenu->m_pPauseRoot)
                pMenu->m_pPauseRoot->AddChild(m_pShameCardLayer);
        }
        LeaveEvent(1);
        return;
    }
    if (yes)
        LeaveEvent(0);
}

// The skip was accepted: the shame card comes up with a "Thanks" box to close.
void CPauseMenu::AcceptSkip()
{
    GameMenu* pMenu = GetGameMenu();
    m_bSkipConfirmed = 1;
    pMenu->ShowMessageBox(u"", MSGBTN_THANKS);
    m_pShameCardLayer = CGUILayer::Create();
    if (m_pShameCardLayer)
    {
        m_pShameCardLayer->SetVideoObject(pMenu->GetClip(GUICLIP_SHAME_CARD), 1);
        m_pShameCardLayer->SetPixelCentre(208, 280, 1.0f);
        m_pShameCardLayer->Show();
        m_pShameCardLayer->PlayVideo(0, 0);
    }
    Sound(kSoundNegativeBomb);
    Sound(kSoundWhoosh);
}

// Back to play with the event ended: as completed after a skip (the score menu follows), else left.
// Either way the attempt's stats are dropped.
void CPauseMenu::LeaveEvent(int bCompleted)
{
    CGameManager* pManager = Manager();
    Sound(kSoundBoxConfirm);
    CloseTo(GMS_PLAYING);
    // Just an event that is left schedules the exit to the menus; for a skip the stage end alone
    // leads on.
    if (!bCompleted)
        pManager->ScheduleExitToMenus();
    pManager->RequestStageEnd(bCompleted);
    SetPauseMusic(0, 0);
    if (IUserManager* pUsers = GetUserManager())
        pUsers->EndStatsSession(0);
}

// The pause root's closing animation carries the change of state; without its clip the manager's own
// fade does.
void CPauseMenu::CloseTo(int nState)
{
    GameMenu* pMenu = GetGameMenu();
    CGUILayer* pRoot = pMenu->m_pPauseRoot;
    const bool closingClip = pRoot && pRoot->m_pVideo;
    // The second argument is 0 when the closing clip will play and 1 when there is none, so the
    // state change is carried by one of the two. The state is set before the clip is started.
    pMenu->SetState(nState, closingClip ? 0 : 1);
    if (closingClip)
        PlaySegmentToNextMarker(pRoot, kPauseRootClosing);
}

void CPauseMenu::Resume()
{
    CloseTo(GMS_PLAYING);
    SetPauseMusic(0, 0);
}

// Carries out the line with that index. The menu and the manager must exist: Update returns before
// it gets here without them. Without a current scene nothing is done.
void CPauseMenu::Act(int nLine)
{
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = Manager();
    CGameScene* pScene = pManager->GetCurrentScene();
    if (!pScene)
        return;
    switch (nLine)
    {
    case LINE_RESUME:
    case LINE_RESTART:
        Sound(kSoundBoxConfirm);
        Resume();
        // Restart closes the menu just like Resume, then asks the scene to begin again and clears
        // the pending stats, so the abandoned attempt does not add to the next one.
        if (nLine == LINE_RESTART)
        {
            pScene->RequestRestart();
            if (IUserManager* pUsers = GetUserManager())
                pUsers->ClearPendingStats();
        }
        return;
    case LINE_DROBBLE_TV:
        OpenDrobbleTV();
        return;
    case LINE_SHOW_OFF:
    case LINE_OPTIONS:
    {
        const bool options = nLine == LINE_OPTIONS;
        // The pause state goes on the history before CloseTo changes the state.
        pMenu->PushHistory(GMS_PAUSE);
        Sound(kSoundBoxConfirm);
        CloseTo(options ? GMS_SETTINGS : GMS_SHOW_OFF);
        if (CGUILayer* pFront = pMenu->m_pFrontRoot)
        {
            // The settings screen plays the front clip from its start to marker 0, while the
            // show-off area plays the segment from 7 to 8, the same one DrobbleTV uses.
            if (options)
            {
                pFront->PlayVideo(0, 0);
                pFront->SetVideoSegmentEnd(0, 0);
            }
            else
            {
                pFront->PlayVideoSegment(kFrontTwoScreens, 0);
                pFront->SetVideoSegmentEnd(kFrontTwoScreensEnd, 0);
                pFront->PlayToNextMarker(0);
            }
        }
        Sound(options ? kSoundNothingToMain : kSoundNothingToTwoScreens);
        SetPauseMusic(0, 0);
        return;
    }
    case LINE_EXIT:
        // m_bAccepted stays set while the box is open; the answer arrives in the last branch of
        // TakeAnswer.
        pMenu->ShowYesNoBox(u"Current Event\r\nProgress Will\r\nBe lost.\r\n\r\nQuit Event?");
        return;
    default:
        // The skip line lands here. Before the wait is over the choice is dropped by clearing
        // m_bAccepted, and the menu stays as it was; otherwise the line would be carried out on a
        // later update as soon as the time had passed.
        if (SecondsSinceFailuresBegan() < kSkipWait)
        {
            m_bAccepted = 0;
            Sound(kSoundBoxConfirm);
            return;
        }
        // Render writes the question beside this box for as long as m_bSkipConfirmPending is set.
        pMenu->ShowMessageBox(u"", MSGBTN_YES | MSGBTN_NO);
        m_bSkipConfirmPending = 1;
        return;
    }
}

// DrobbleTV shows the board of the event in play; a training event has none, so the next event of the
// stage that is not training takes its place (a stage of training events alone keeps its selection).
void CPauseMenu::OpenDrobbleTV()
{
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = Manager();
    // The selection is noted before SelectEvent below can change it.
    pMenu->m_nReturnTheme = pManager->m_nCurrentTheme;
    pMenu->m_nReturnStage = pManager->m_nCurrentStage;
    pMenu->m_nReturnEvent = pManager->m_nCurrentEvent;
    if (const CGameStage* pStage = pManager->GetCurrentStage())
    {
        const int count = pStage->m_Events.GetSize();
        int event = pManager->m_nCurrentEvent;
        // The search starts at the current event and wraps round. With five events, 3 current and
        // both 3 and 4 training, it goes 3, 4, 0. After a full round without a match it is back at
        // the start, so the selection is not touched.
        for (int step = 0; step < count; ++step)
        {
            const CGameLevelData* pEvent = pStage->m_Events[event];
            if (pEvent && pEvent->m_nTargetType != CGameLevelData::kTrainingType)
                break;
            event = (event + 1) % count;
        }
        const CGameLevelData* pChosen = count > 0 ? pStage->m_Events[event] : nullptr;
        if (pChosen && pChosen->m_nTargetType != CGameLevelData::kTrainingType &&
            event != pManager->m_nCurrentEvent)
            pManager->SelectEvent(event);
    }
    // The board is looked up after the selection may have moved, because it is found by the
    // manager's current event.
    pMenu->m_nLeaderboardBoard =
        FindLeaderboardIndex(pManager->m_nCurrentTheme, pManager->m_nCurrentStage, pManager->m_nCurrentEvent);
    pMenu->m_nLeaderboardFilter = kDrobbleTVView;
    pMenu->PushHistory(GMS_PAUSE);
    Sound(kSoundBoxConfirm);
    CloseTo(GMS_LEADERBOARDS);
    if (CGUILayer* pFront = pMenu->m_pFrontRoot)
    {
        pFront->PlayVideoSegment(kFrontTwoScreens, 0);
        pFront->SetVideoSegmentEnd(kFrontTwoScreensEnd, 0);
        pFront->PlayToNextMarker(0);
    }
    Sound(kSoundNothingToTwoScreens);
    SetPauseMusic(0, 0);
}

void CPauseMenu::UpdatePresence()
{
    CGameManager* pManager = Manager();
    IUserManager* pUsers = GetUserManager();
    if (!pUsers)
        return;
    const float now = pManager->m_fTotalTime;
    // Two limits keep the presence from flickering. With the last key or move at 100 s it turns
    // idle after 160 s; a new one at 170 s brings it back on the next call, as less than 30 s have
    // passed since.
    if (now > m_fLastKeyMoveTime + kPresenceIdleAfter && !m_bPresenceIdle)
    {
        pUsers->SetUserPresence(0, 0, 0);
        m_bPresenceIdle = 1;
    }
    else if (now < m_fLastKeyMoveTime + kPresenceBackWithin && m_bPresenceIdle)
    {
        pUsers->SetUserPresence(1, 0, 0);
        m_bPresenceIdle = 0;
    }
}

// Empty when no skip is offered, while a box is open, and once less than a whole second remains,
// so Render can test the text alone to know whether to draw it.
String CPauseMenu::SkipCountdownText() const
{
    String text;
    const GameMenu* pMenu = GetGameMenu();
    if (!m_bSkipOffered || (pMenu && pMenu->m_bMessageBoxOpen))
        return text;
    // The cast drops the fraction: 75.9 s left becomes 75 and reads "Ready in 1:15".
    const int remaining = static_cast<int>(kSkipWait - SecondsSinceFailuresBegan());
    if (remaining > 0)
        text.Format("Ready in %d:%02d", remaining / 60, remaining % 60);
    return text;
}

void CPauseMenu::Render(float)
{
    GameMenu* pMenu = GetGameMenu();
    if (!pMenu || !pMenu->m_pMenuText)
        return;
    CTextObject& text = *pMenu->m_pMenuText;
    D3DCOLOR colour = 0;
    const String countdown = SkipCountdownText();
    if (!countdown.IsEmpty())
    {
        // The countdown shows just while the skip line exists, and that line is the last one, so
        // the text grows and shrinks with it.
        const float lineSize = m_Lines.IsEmpty() ? 1.0f : m_Lines[m_Lines.GetSize() - 1].m_fScale;
        DrawMenuFreeText(text, countdown, kMenuTextLeft, kCountdownTextScale * lineSize,
                         *pMenu->GetFadedGUIColor(&colour, kPaletteText, 1.0f), ReferencePoint(92, 461));
    }
    if (m_bSkipConfirmPending)
    {
        pMenu->GetFadedGUIColor(&colour, kPaletteText, 1.0f);
        DrawMenuFreeText(text, u"Skip this event?", kMenuTextCentred, kQuestionTextScale, colour,
                         ReferencePoint(208, 220));
        DrawMenuFreeText(text, u"We will give you", kMenuTextCentred, kQuestionTextScale, colour,
                         ReferencePoint(208, 280));
        DrawMenuFreeText(text, u"One Shame card!", kMenuTextCentred, kQuestionTextScale,
                         *pMenu->GetFadedGUIColor(&colour, kPaletteWarning, 1.0f), ReferencePoint(208, 310));
    }
    if (!m_pShameCardLayer)
        return;
    float alpha = 1.0f;
    const CGUILayer* pRoot = pMenu->m_pPauseRoot;
    // The card stays opaque until the pause root plays its marked range, then fades with it: a
    // clock of 0.25 s against a fade time of 0.5 s gives 0.5. The test for a fade time above 0
    // prevents a division by zero, and the minimum holds the alpha at 0 once the time is over.
    if (pRoot && pRoot->m_bPlaying && pRoot->IsInMarkedRange() && pRoot->m_fFadeOutTime > 0.0f)
        alpha = 1.0f - std::min(1.0f, pMenu->m_fPauseClock / pRoot->m_fFadeOutTime);
    m_pShameCardLayer->Update();
    m_pShameCardLayer->SetColor(*pMenu->GetFadedGUIColor(&colour, kPaletteCard, alpha));
    m_pShameCardLayer->Render(1.0f);
}
