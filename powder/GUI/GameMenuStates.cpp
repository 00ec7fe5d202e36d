// The menu manager's state machine: the change of state, the transition that fades one menu out and
// the next in, and what entering a state selects.

#include "coreengine/Diagnostics/DebugLog.h"
#include "platform/win32/InputScript.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/App/GameTimer.h"
#include "powder/App/UserManager.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/FrontEndState.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuFactory.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>

namespace
{

// Moves the menus from one state to another in two halves: SetState builds the next menu as
// m_pPendingMenu and starts the fade of the present one, and EndTransition swaps the two and
// restarts the clock for the fade in. Between them m_eState still names the state being left and
// m_eNextState the one to come. UpdateTransition decides when the swap happens, either by a
// countdown of steps or by the video of the root layer, and UpdateGUIAlpha turns countdown or
// clock into the alpha put on the menu's layers. Selections are saved per state while a menu
// stands and given back after the swap.
constexpr char kLogSource[] = "GUI\\GameMenuStates.cpp";
constexpr int kTimedTransitionSteps = 30;
constexpr float kTimedFadeStep = 0.033333335f;
constexpr float kTimedMenuFadeSeconds = 0.5f;
constexpr float kNoFadeTime = 1e-6f;
// Travels of the front root: sound 156 + k for a travel that ends at marker k.
constexpr int kSoundFirstTravel = 156;
constexpr int kPresenceMenus = 1;
constexpr int kPresenceWatching = 2;
constexpr int kPresencePlaying = 3;

void PlayMenuSound(int nSound)
{
    PlaySceneSound(nSound, 1.0f, 1.0f);
}

void SetPresence(int nState)
{
    // Loading keeps the mode set before it, so the presence does not change until the event or a
    // menu is really asked for.
    IUserManager* pUsers = GetUserManager();
    if (!pUsers || nState == GMS_LOADING)
        return;
    int mode = kPresenceMenus;
    if (nState == GMS_PLAYING)
    {
        const CGameScene* pScene = gGlobalGameManager ? gGlobalGameManager->GetCurrentScene() : nullptr;
        mode = pScene && pScene->IsSharedClipPlayback() ? kPresenceWatching : kPresencePlaying;
    }
    pUsers->SetPresenceMode(mode);
}

// The menus of the loading and playing states: a plain menu with the state's name over the front root.
CBaseMenu* MakePlainMenu(const char16_t* pszName, CGUILayer* pFrontRoot)
{
    // The caller stores the result as m_pPendingMenu; after the swap it is m_pMenu, and the
    // EndTransition that replaces it deletes it.
    CBaseMenu* pMenu = new CBaseMenu();
    pMenu->Initialize(pszName);
    pMenu->m_pRoot = pFrontRoot;
    return pMenu;
}

// The root layer's fade times of the menu (the one its transition clock is measured against).
void SetMenuFadeTimes(CBaseMenu* pMenu, float fSeconds)
{
    if (!pMenu || !pMenu->GetRoot())
        return;
    pMenu->GetRoot()->m_fFadeInTime = fSeconds;
    pMenu->GetRoot()->m_fFadeOutTime = fSeconds;
}

void AlphaOfMenuLayers(CBaseMenu* pMenu, float fAlpha)
{
    // The back button is faded separately from the owned layers, and empty slots in the list are
    // skipped. pMenu itself is not tested, so callers must pass a menu.
    for (CGUILayer* pLayer : pMenu->m_OwnedLayers)
    {
        if (pLayer)
            pLayer->SetAlphaRecursive(fAlpha);
    }
    if (pMenu->m_pBackButton)
        pMenu->m_pBackButton->SetAlphaRecursive(fAlpha);
}

bool IsStageMenuState(int nState)
{
    return nState == GMS_STAGES || nState == GMS_EVENTS;
}

} // namespace

void GameMenu::PublishState() const
{
    gFrontEndState.nState = m_eState;
    // The comparison and the flag are joined before the ?: applies, so the result is 1 if the
    // states differ or a transition runs. SetState and EndTransition both publish last, once their
    // fields agree.
    gFrontEndState.bMenuPending = m_eNextState != m_eState || m_bTransition ? 1 : 0;
}

void GameMenu::SetState(int nState, int nTimed)
{
    // The range is checked before the cast, so a bad number leaves the state, the menus and any
    // running transition untouched.
    if (nState < 0 || nState >= kGameMenuStateCount)
    {
        DebugLogAt("GameMenu::SetState", kLogSource, __LINE__, "no menu state %d", nState);
        return;
    }
    const auto eState = static_cast<enGameMenuState>(nState);
    DebugLogAt("GameMenu::SetState", kLogSource, __LINE__, "menu state %d -> %d%s", m_eState, eState,
               nTimed ? " (timed)" : "");
    SetPresence(eState);
    m_bMenusActive = 1;
    if (m_pMenu)
        m_pMenu->m_bAccepted = 0;
    // A transition still running is completed first. That moves its pending menu into m_pMenu;
    // without it the assignment below would overwrite m_pPendingMenu and lose that menu.
    EndTransition();

    if (eState == GMS_LOADING)
        m_pPendingMenu = MakePlainMenu(u"Loading ...", m_pFrontRoot);
    else if (eState == GMS_PLAYING)
        m_pPendingMenu = MakePlainMenu(u"Playing", m_pFrontRoot);
    else
        m_pPendingMenu = CreateMenuOfState(eState);
    if (eState == GMS_EVENTS)
    {
        if (IStageMenu* pStages = AsStageMenu(m_pPendingMenu))
            pStages->SetEventMode(1);
    }
    // The flag must be set before the branches below, because UpdateTransition and EndTransition
    // do their swap only while it is set.
    m_bTransition = 1;
    m_fTransitionClock = 0.0f;
    if (m_pPendingMenu)
        m_pPendingMenu->Open();

    if (m_eState == GMS_NONE)
    {
        if (m_pFrontRoot)
        {
            m_pFrontRoot->PlayVideo(0, 0);
            m_pFrontRoot->SetVideoSegmentEnd(0, 0);
        }
        PlayMenuSound(kSoundFirstTravel);
        // The next state and m_bShowMenus are set before UpdateTransition, which may end the
        // transition within this very call and then copies m_eNextState into m_eState.
        m_eNextState = eState;
        m_bShowMenus = 1;
        UpdateTransition();
    }
    else if (m_eState == GMS_PLAYING)
    {
        TravelFromEvent(eState);
    }
    else
    {
        m_eNextState = eState;
        m_bShowMenus = 1;
        UpdateTransition();
    }
    if (nTimed)
        ArmTimedTransition(m_eState == GMS_PLAYING);
    UpdateGUIAlpha();
    PublishState();
}

// Leaving an event: the front root travels to the view of the state, the pause root opens the pause.
void GameMenu::TravelFromEvent(enGameMenuState eTo)
{
    // Marker 0 is reached with the plain video, the others with a segment. The sound follows the
    // marker: marker 6 plays 156 + 6 = 162, marker 8 plays 164. It is played even if there is no
    // front root.
    const auto travel = [this](int nSegment, int nMarker, bool bSegment)
    {
        if (m_pFrontRoot)
        {
            if (bSegment)
                m_pFrontRoot->PlayVideoSegment(nSegment, 0);
            else
                m_pFrontRoot->PlayVideo(0, 0);
            m_pFrontRoot->SetVideoSegmentEnd(nMarker, 0);
            m_pFrontRoot->PlayToNextMarker(0);
        }
        PlayMenuSound(kSoundFirstTravel + nMarker);
    };
    const auto show = [this, eTo]
    {
        m_eNextState = eTo;
        m_bShowMenus = 1;
        UpdateTransition();
    };
    switch (eTo)
    {
    case GMS_MAIN:
        travel(0, 0, false);
        show();
        return;
    case GMS_THEMES:
    // The tutorial's summary stands on the single monitor (its Continue travels on to the two), so an
    // event that ends on it travels there as to the worlds; left out, the summary never came in.
    case GMS_TUTORIAL_SCORE:
        travel(5, 6, true);
        show();
        return;
    case GMS_LEADERBOARDS:
        travel(7, 8, true);
        show();
        return;
    case GMS_DROBBLE_TV:
    case GMS_STAGES:
    case GMS_EVENTS:
    case GMS_SCORE:
        travel(7, 8, true);
        // Unlike show(), this leaves m_bShowMenus as it is and does not update the transition.
        // While that flag is 0, UpdateTransition holds the menu's layers at alpha 0 and does not
        // reach the tests that would end the transition.
        m_eNextState = eTo;
        return;
    case GMS_PAUSE:
        if (m_pPauseRoot)
        {
            m_pPauseRoot->PlayVideo(0, 0);
            m_pPauseRoot->SetVideoSegmentEnd(0, 0);
        }
        m_eNextState = eTo;
        m_bPauseVisible = 1;
        m_fPauseClock = 0.0f;
        m_fGUIAlpha = 0.0f;
        return;
    default:
        return;
    }
}

void GameMenu::ArmTimedTransition(int bLeavingEvent)
{
    // An event has no menu alpha to count down, since UpdateGUIAlpha gives 0 while playing, so the
    // swap is made at once. Otherwise the countdown starts and the outgoing menu's root gets the
    // timed fade times.
    if (bLeavingEvent)
    {
        EndTransition();
        return;
    }
    m_nCountdown = kTimedTransitionSteps;
    SetMenuFadeTimes(m_pMenu, kTimedMenuFadeSeconds);
}

CGUILayer* GameMenu::TransitionLayer() const
{
    // The choice follows m_eState, so the fade out is measured on the root of the state being left
    // and, after the swap, the fade in on the root of the new one.
    return m_eState == GMS_PAUSE ? m_pPauseRoot : m_pFrontRoot;
}

void GameMenu::UpdateGUIAlpha()
{
    const CGUILayer* pLayer = TransitionLayer();
    // The message box fade scales every result below, and in the playing state the base is 0,
    // which keeps the menus invisible.
    const float base = m_fMessageBoxFade * (m_eState == GMS_PLAYING ? 0.0f : 1.0f);
    if (m_bTransition && m_nCountdown > 0)
    {
        // The countdown takes precedence over the clock. A count of 30 gives 29/30, about 0.97 of
        // the base, and a count of 1 gives 0, so the menu is fully faded before the step that
        // swaps it.
        m_fGUIAlpha = static_cast<float>(m_nCountdown - 1) * kTimedFadeStep * base;
        return;
    }
    if (m_bTransition)
    {
        const float fadeOut = pLayer ? pLayer->m_fFadeOutTime : 0.0f;
        // With a fade out of 0.5 s and the clock at 0.2 s the alpha is 0.6 of the base. A fade
        // time of practically zero would divide by zero, so it gives 0 directly.
        m_fGUIAlpha =
            fadeOut > kNoFadeTime ? base * (1.0f - std::min(1.0f, m_fTransitionClock / fadeOut)) : 0.0f;
        return;
    }
    const float fadeIn = pLayer ? pLayer->m_fFadeInTime : 0.0f;
    // With no fade in time the clock is not below it, so the base is used and no division by zero
    // can happen.
    m_fGUIAlpha = m_fTransitionClock < fadeIn ? base * m_fTransitionClock / fadeIn : base;
}

void GameMenu::UpdateTransition()
{
    if (!m_bShowMenus)
    {
        if (m_pMenu)
            AlphaOfMenuLayers(m_pMenu, 0.0f);
        return;
    }
    if (m_bTransition)
    {
        // The countdown falls by one per call, so a timed transition is measured in updates and
        // not in seconds.
        if (m_nCountdown > 0 && --m_nCountdown == 0)
            EndTransition();
        const CGUILayer* pLayer = TransitionLayer();
        // The flag is tested again because the countdown may just have ended the transition.
        // Otherwise the swap waits until the playing root layer has left its marked ranges.
        if (m_bTransition && pLayer && pLayer->m_bPlaying && pLayer->IsOutsideMarkedRanges())
        {
            EndTransition();
            m_fTransitionClock = 0.0f;
        }
    }
    if (m_pMenu)
    {
        m_pMenu->AdvanceLayerClock();
        // Input reaches the menu only when no transition runs. The qualified call runs CBaseMenu's
        // own Update, even if the menu's class overrides it.
        if (!m_bTransition)
        {
            if (m_eState == GMS_PLAYING)
                HideCursor();
            else
                m_pMenu->CBaseMenu::Update();
        }
        // A selection of -1 means none and is not saved. During a transition m_eState still
        // belongs to m_pMenu, so the value is stored under the right state.
        if (m_pMenu->m_nSelection != -1)
        {
            SavedSelectionOf(m_eState) = m_pMenu->m_nSelection;
            if (m_eState == GMS_LEVELS && !m_bTransition && gGlobalGameManager)
                EventSelectionOf(gGlobalGameManager->m_nCurrentTheme, gGlobalGameManager->m_nCurrentStage) =
                    m_pMenu->m_nSelection;
        }
        AlphaOfMenuLayers(m_pMenu, m_fGUIAlpha);
    }
    if (m_bMessageBoxOpen && m_pMessageBoxMenu)
        m_pMessageBoxMenu->Update();
    if (m_pTipLayer)
        m_pTipLayer->Update();
}

void GameMenu::EndTransition()
{
    if (!m_bTransition)
        return;
    CGameManager* pManager = gGlobalGameManager;
    m_fGUIAlpha = 0.0f;
    if (m_eState == GMS_SCORE)
        m_anScoreShared[0] = m_anScoreShared[1] = 0;
    // The return point is taken before AdvanceToNextEvent below can move the current stage and
    // event on.
    if ((m_eState == GMS_PAUSE || m_eState == GMS_SCORE) && pManager)
    {
        m_nReturnTheme = pManager->m_nCurrentTheme;
        m_nReturnStage = pManager->m_nCurrentStage;
        m_nReturnEvent = pManager->m_nCurrentEvent;
    }
    if (IsStageMenuState(m_eNextState))
    {
        // The selection is read here because the old menu is deleted further down. Entry 1 of
        // either score menu leads on to the next event.
        const bool fromScore = (m_eState == GMS_SCORE || m_eState == GMS_TUTORIAL_SCORE) && m_pMenu &&
                               m_pMenu->m_nSelection == 1;
        const bool fromFinishedEvent = m_eState == GMS_PLAYING && pManager && pManager->m_bStageCompleted;
        // Clearing the flag makes a finished event advance the selection only once.
        if (fromFinishedEvent)
            pManager->m_bStageCompleted = 0;
        if (fromScore || fromFinishedEvent)
            AdvanceToNextEvent();
    }
    if (m_eNextState == GMS_SCORE)
        gGameTimers[kTimerMenuTransition].Start(0.0f, 1);

    // Everything that needs the old menu or changes the pending one must come before this point,
    // AdvanceToNextEvent included, as it works on m_pPendingMenu.
    if (m_pMenu)
        m_pMenu->ReleaseLayers();
    delete m_pMenu;
    m_pMenu = m_pPendingMenu;
    m_pPendingMenu = nullptr;
    m_bTransition = 0;
    m_nCountdown = 0;

    const enGameMenuState eLeft = m_eState;
    if (m_eNextState != eLeft &&
        (eLeft == GMS_MAIN || eLeft == GMS_LEADERBOARDS || eLeft == GMS_STAGES || eLeft == GMS_SCORE))
        m_eBackState = eLeft;
    m_eState = m_eNextState;
    // This needs the new m_eState and the new m_pMenu, and comes before OnActivate so that the
    // menu is activated with its entry already chosen.
    SelectEntryOfNewMenu(eLeft);
    if (m_pMenu)
        m_pMenu->OnActivate();
    if (m_eState == GMS_LEVELS || IsStageMenuState(m_eState) || m_eState == GMS_SCORE)
        PrepareDrobbleTVPanel();
    m_fTransitionClock = 0.0f;
    UpdateGUIAlpha();
    PublishState();
    if (m_eState != eLeft)
    {
        DebugLogAt("GameMenu::EndTransition", kLogSource, __LINE__, "menu state %d", m_eState);
        char szMark[16];
        std::snprintf(szMark, sizeof szMark, "state-%d", static_cast<int>(m_eState));
        PostInputScriptMark(szMark);
    }
}

void GameMenu::SelectEntryOfNewMenu(enGameMenuState eLeft)
{
    if (!m_pMenu)
        return;
    CGameManager* pManager = gGlobalGameManager;
    int& selection = m_pMenu->m_nSelection;
    switch (m_eState)
    {
    case GMS_PAUSE:
        // Coming back from the controls selects entry 5 again; any other way into the pause starts
        // at entry 0.
        selection = eLeft == GMS_CONTROLS ? 5 : 0;
        return;
    case GMS_SCORE:
        selection = m_bScoreAltSelection ? 2 : 1;
        return;
    case GMS_TUTORIAL_SCORE:
        selection = 1;
        return;
    case GMS_THEMES:
        selection = SavedSelectionOf(GMS_THEMES);
        gGameTimers[kTimerMenuTransitionThemes].Start(0.0f, 1);
        return;
    case GMS_STAGES:
    case GMS_EVENTS:
        // The selection is left alone, as AdvanceToNextEvent may have set it on the pending menu;
        // only the previous one is brought level with it.
        m_pMenu->m_nPrevSelection = selection;
        return;
    default:
        selection = SavedSelectionOf(m_eState);
        m_pMenu->m_nPrevSelection = selection;
        // The levels menu replaces the per-state selection with the event remembered for the
        // current theme and stage.
        if (m_eState == GMS_LEVELS && pManager)
            selection = EventSelectionOf(pManager->m_nCurrentTheme, pManager->m_nCurrentStage);
        return;
    }
}

void GameMenu::AdvanceToNextEvent()
{
    CGameManager* pManager = gGlobalGameManager;
    const CGameTheme* pTheme = pManager ? pManager->GetCurrentTheme() : nullptr;
    const CGameStage* pStage = pManager ? pManager->GetCurrentStage() : nullptr;
    if (!pTheme || !pStage)
        return;
    const int theme = pManager->m_nCurrentTheme;
    const int lastEvent = pStage->m_Events.GetSize() - 1;
    if (pManager->m_nCurrentEvent < lastEvent)
    {
        // The event is selected first because GetCurrentLevelData looks at the current selection.
        // If it is locked or has no data, the code goes on to the next stage. With three events,
        // event 0 tries event 1, while event 2 is the last and skips this block.
        pManager->SelectEvent(pManager->m_nCurrentEvent + 1);
        const CGameLevelData* pEvent = pManager->GetCurrentLevelData();
        if (pEvent && !pEvent->m_bLocked)
        {
            StageSelectionOf(theme) = pManager->m_nCurrentStage;
            EventSelectionOf(theme, pManager->m_nCurrentStage) = pManager->m_nCurrentEvent;
            return;
        }
    }
    if (pManager->m_nCurrentStage < pTheme->m_Stages.GetSize() - 1)
    {
        const int stage = pManager->m_nCurrentStage + 1;
        pManager->SelectStage(stage);
        pManager->SelectEvent(0);
        // The pending menu was built before the stage changed, so it is told the new stage here,
        // and a menu in event mode is turned back to the choice of stages.
        if (IStageMenu* pStages = AsStageMenu(m_pPendingMenu))
        {
            if (pStages->IsEventMode())
                pStages->OpenStageChoice();
            m_pPendingMenu->m_nSelection = stage;
            pStages->SetSelectedStage(stage);
        }
    }
    StageSelectionOf(theme) = pManager->m_nCurrentStage;
    EventSelectionOf(theme, pManager->m_nCurrentStage) = pManager->m_nCurrentEvent;
}
