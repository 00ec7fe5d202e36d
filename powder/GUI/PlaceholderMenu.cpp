/*
 * Builds a simple text menu for one menu state and turns the accepted line, or Back, into a state
 * change or a call on the game manager. Open fills the lines and, in step with them, m_Actions, so
 * the selected index finds both. Update polls each frame: it waits out transitions and the quit
 * question, then hands an accepted line to Perform or a Back press to GoBack. Both of those use
 * the menu manager unchecked and rely on the test in Update.
 */
#include "powder/GUI/PlaceholderMenu.h"

#include "coreengine/Graphics/Text/WideText.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/Scene/GameScene.h"

#include <iterator>

namespace
{

// The kind decides what an action's nValue means: a target state for the two GO_TO kinds, an index
// into the catalogue list for theme, stage and event. Resume, end and retry don't read it.
enum EAction
{
    ACTION_GO_TO,
    // Remembers the state left in the history first (the leaderboards go back through it).
    ACTION_GO_TO_PUSHING,
    ACTION_THEME,
    ACTION_STAGE,
    ACTION_EVENT,
    ACTION_RESUME,
    ACTION_END_EVENT,
    ACTION_RETRY,
};

struct TStateName
{
    int nState;
    const char* pszName;
};
// Searched from the top by GetMenuStateName; a state without an entry falls through to the generic
// name there.
constexpr TStateName kStateNames[] = {
    {GMS_MAIN, "Main Menu"},
    {GMS_DROBBLE_TV, "DrobbleTV"},
    {GMS_LEADERBOARDS, "Leaderboards"},
    {GMS_SETTINGS, "Settings"},
    {GMS_CONTROLS, "Controls"},
    {GMS_SHOW_OFF, "Show Off"},
    {GMS_THEMES, "Themes"},
    {GMS_LEVELS, "Levels"},
    {GMS_STAGES, "Stages"},
    {GMS_EVENTS, "Events"},
    {GMS_LOADING, "Loading ..."},
    {GMS_PLAYING, "Playing"},
    {GMS_PAUSE, "Pause"},
    {GMS_SCORE, "Score"},
    {GMS_TUTORIAL_SCORE, "Tutorial Score"},
    {GMS_CREDITS, "Credits"},
    {GMS_END_VIDEO, "End Video"},
    {GMS_THEME_UNLOCK_VIDEO, "Theme Unlocked"},
    {GMS_VIDEO_SETTINGS, "Video Settings"},
};

// May be null, so callers test the result before using it.
CGameManager* Manager()
{
    return gGlobalGameManager;
}

// Placeholders change state on a 30-step fade: they start no travel of the front root.
void GoTo(int nState)
{
    if (GameMenu* pMenu = GetGameMenu())
        pMenu->SetState(nState, 1);
}

} // namespace

const char* GetMenuStateName(int nState)
{
    for (const TStateName& entry : kStateNames)
    {
        if (entry.nState == nState)
            return entry.pszName;
    }
    return "State";
}

CPlaceholderMenu::CPlaceholderMenu(int nState) : m_nState(nState)
{
    // Only the event choice starts in event mode; SetEventMode and OpenStageChoice can change it
    // later, and AddCatalogueLines reads it at the next Open.
    m_bEventMode = nState == GMS_EVENTS ? 1 : 0;
}

void CPlaceholderMenu::AddAction(const char* pszText, int nKind, int nValue)
{
    AddLine(String(pszText));
    // Each line gets exactly one action, added in the same order, because Update uses m_nSelection
    // as the index into m_Actions.
    m_Actions.Add(TAction{nKind, nValue});
}

void CPlaceholderMenu::Open()
{
    String caption;
    caption.Format("%s (not built yet)", GetMenuStateName(m_nState));
    char16_t szName[kMenuNameCapacity] = {};
    Utf8ToWideText(szName, kMenuNameCapacity, caption.c_str());
    Initialize(szName);
    // Open can run again on the same object, as OpenStageChoice does; actions kept from the
    // earlier run would shift every index against the new lines.
    m_Actions.RemoveAll();
    switch (m_nState)
    {
    case GMS_MAIN:
        AddAction("Themes", ACTION_GO_TO, GMS_THEMES);
        AddAction("DrobbleTV", ACTION_GO_TO, GMS_DROBBLE_TV);
        AddAction("Leaderboards", ACTION_GO_TO_PUSHING, GMS_LEADERBOARDS);
        AddAction("Settings", ACTION_GO_TO, GMS_SETTINGS);
        AddAction("Show Off", ACTION_GO_TO, GMS_SHOW_OFF);
        AddAction("Credits", ACTION_GO_TO, GMS_CREDITS);
        AddAction("End Video", ACTION_GO_TO, GMS_END_VIDEO);
        break;
    case GMS_SETTINGS:
        AddAction("Controls", ACTION_GO_TO, GMS_CONTROLS);
        AddAction("Video Settings", ACTION_GO_TO, GMS_VIDEO_SETTINGS);
        break;
    case GMS_THEMES:
    case GMS_STAGES:
    case GMS_EVENTS:
    case GMS_LEVELS:
        AddCatalogueLines();
        break;
    case GMS_PAUSE:
        AddAction("Resume", ACTION_RESUME, 0);
        AddAction("Leaderboards", ACTION_GO_TO_PUSHING, GMS_LEADERBOARDS);
        AddAction("End Event", ACTION_END_EVENT, 0);
        break;
    case GMS_SCORE:
        AddAction("Retry", ACTION_RETRY, 0);
        AddAction("Next Event", ACTION_GO_TO, GMS_EVENTS);
        AddAction("Stages", ACTION_GO_TO, GMS_STAGES);
        break;
    case GMS_TUTORIAL_SCORE:
        AddAction("Retry", ACTION_RETRY, 0);
        AddAction("Next Event", ACTION_GO_TO, GMS_EVENTS);
        break;
    case GMS_THEME_UNLOCK_VIDEO:
        AddAction("Themes", ACTION_GO_TO, GMS_THEMES);
        break;
    default:
        break;
    }
    m_dwFlags = MENUF_VERTICAL;
    // A menu without actions, such as Credits or an empty catalogue, selects -1, which Update's
    // range test rejects, so only Back works there.
    m_nSelection = m_Actions.IsEmpty() ? -1 : 0;
    Show();
}

// Turns this menu into the stage choice in place. Both fields must change before Open, since
// AddCatalogueLines would list events again if the event mode were still set.
void CPlaceholderMenu::OpenStageChoice()
{
    m_bEventMode = 0;
    m_nState = GMS_STAGES;
    Open();
}

// The catalogue below the current selection: themes, the current theme's stages, or the current
// stage's events.
void CPlaceholderMenu::AddCatalogueLines()
{
    CGameManager* pManager = Manager();
    if (!pManager)
        return;
    if (m_nState == GMS_THEMES)
    {
        for (int i = 0; i < pManager->m_Themes.GetSize(); ++i)
            AddAction(pManager->m_Themes[i]->m_strName.c_str(), ACTION_THEME, i);
        return;
    }
    // The level state lists events whatever the mode. The other two follow m_bEventMode, so a
    // stage menu switched by SetEventMode(1) lists events too.
    const bool bEvents = m_nState == GMS_LEVELS || m_bEventMode;
    if (!bEvents)
    {
        if (const CGameTheme* pTheme = pManager->GetCurrentTheme())
        {
            for (int i = 0; i < pTheme->m_Stages.GetSize(); ++i)
                AddAction(pTheme->m_Stages[i]->m_strDisplayName.c_str(), ACTION_STAGE, i);
        }
        // Keeps GetSelectedStage in step with the manager whenever the stages are listed, even if
        // there is no current theme and the list stays empty.
        m_nSelectedStage = pManager->m_nCurrentStage;
        return;
    }
    if (const CGameStage* pStage = pManager->GetCurrentStage())
    {
        for (int i = 0; i < pStage->m_Events.GetSize(); ++i)
            AddAction(pStage->m_Events[i]->m_strDisplayName.c_str(), ACTION_EVENT, i);
    }
}

int CPlaceholderMenu::Update()
{
    GameMenu* pMenu = GetGameMenu();
    // Input is ignored while a transition runs, so one accepted line can't start a second state
    // change.
    if (!pMenu || pMenu->m_bTransition)
        return m_bAccepted;
    // While the question is open, neither lines nor Back are handled, so the key that answers the
    // box can't also act on the menu behind it.
    if (m_bAskingToQuit)
    {
        if (pMenu->IsMessageBoxAnswered())
        {
            m_bAskingToQuit = 0;
            if (pMenu->TakeMessageBoxAnswer() && Manager())
                Manager()->RequestQuit();
        }
        return m_bAccepted;
    }
    // An accepted line wins over Back in the same frame. The range test covers the empty menu,
    // where the selection is -1.
    if (m_bAccepted && m_nSelection >= 0 && m_nSelection < m_Actions.GetSize())
        Perform(m_Actions[m_nSelection]);
    else if (IsBackPressed())
        GoBack();
    return m_bAccepted;
}

void CPlaceholderMenu::Perform(const TAction& action)
{
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = Manager();
    switch (action.nKind)
    {
    case ACTION_GO_TO_PUSHING:
        // Pushed before the change, so that GoBack in the leaderboards can pop the state it came
        // from.
        pMenu->PushHistory(m_nState);
        GoTo(action.nValue);
        return;
    case ACTION_THEME:
        if (pManager)
            pManager->SelectTheme(action.nValue);
        GoTo(GMS_STAGES);
        return;
    case ACTION_STAGE:
        if (pManager)
            pManager->SelectStage(action.nValue);
        // Recorded even without a manager, so GetSelectedStage answers with the line just taken.
        m_nSelectedStage = action.nValue;
        GoTo(GMS_EVENTS);
        return;
    case ACTION_EVENT:
        // The event has to be selected before StartStage; Retry skips this step and so keeps the
        // current selection.
        if (pManager)
            pManager->SelectEvent(action.nValue);
        pMenu->StartStage(0);
        return;
    case ACTION_RETRY:
        pMenu->StartStage(0);
        return;
    case ACTION_RESUME:
        if (pMenu->m_pPauseRoot)
            pMenu->m_pPauseRoot->StopVideo(0);
        GoTo(GMS_PLAYING);
        return;
    case ACTION_END_EVENT:
        if (pMenu->m_pPauseRoot)
            pMenu->m_pPauseRoot->StopVideo(0);
        if (pManager)
        {
            // The exit is scheduled before the stage end is requested. No GoTo follows, so this
            // menu doesn't pick the next state itself.
            pManager->ScheduleExitToMenus();
            pManager->RequestStageEnd(0);
        }
        return;
    default:
        GoTo(action.nValue);
        return;
    }
}

// Where each menu goes back: the main menu asks before the game ends, the leaderboards return
// through the history, the pause menu resumes.
void CPlaceholderMenu::GoBack()
{
    GameMenu* pMenu = GetGameMenu();
    switch (m_nState)
    {
    case GMS_MAIN:
        m_bAskingToQuit = 1;
        pMenu->ShowYesNoBox(u"Quit the game?");
        return;
    case GMS_LEADERBOARDS:
    {
        const int last = pMenu->PopHistory();
        // Only these three states are accepted as a way back. Any other popped value, for example
        // Settings, leads to the main menu.
        const bool bKnown = last == GMS_MAIN || last == GMS_PAUSE || last == GMS_SCORE;
        GoTo(bKnown ? last : GMS_MAIN);
        return;
    }
    case GMS_CONTROLS:
    case GMS_VIDEO_SETTINGS:
    case GMS_CREDITS:
        // The settings menu finds its way back to the pause menu through the history.
        GoTo(GMS_SETTINGS);
        return;
    case GMS_THEMES:
        GoTo(GMS_MAIN);
        return;
    case GMS_STAGES:
        GoTo(GMS_THEMES);
        return;
    case GMS_EVENTS:
    case GMS_LEVELS:
        GoTo(GMS_STAGES);
        return;
    case GMS_PAUSE:
        // Goes through the Resume action rather than a plain GoTo, so the pause root's video is
        // stopped here as well.
        Perform(TAction{ACTION_RESUME, 0});
        return;
    case GMS_SCORE:
    case GMS_TUTORIAL_SCORE:
        GoTo(GMS_EVENTS);
        return;
    case GMS_THEME_UNLOCK_VIDEO:
        GoTo(GMS_THEMES);
        return;
    // States without a case of their own, such as DrobbleTV and Show Off, return to the main menu.
    default:
        GoTo(GMS_MAIN);
        return;
    }
}
