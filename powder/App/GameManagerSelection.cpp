/*
 * Holds the game manager's current choice of theme, stage and event, and the state that follows
 * from it. Selecting a level of that hierarchy resets the ones below it, passes the new index to
 * the user information and rebuilds the map folder that later map and name lookups read. The rest
 * are small state machines which other calls arm and the per-frame update advances: the exit to
 * the menus, the VCR look switch and the stats session serials. Display mode changes, the map's
 * front texture lookup and the window volume are handled here too.
 */
#include "coreengine/CoreEngine.h"
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/Context.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/XML/XMLParser.h"
#include "coreengine/XML/XMLText.h"
#include "coreengine/math/Random.h"
#include "powder/App/DisplayState.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/GameTheme.h"
#include "powder/App/GameTimer.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserManager.h"
#include "powder/Clips/ClipGameLink.h"
#include "powder/Scene/GameScene.h"

namespace
{

constexpr char kSource[] = "GameManager";
constexpr char kNoMapFolder[] = "Call:ChangeStage() - For a Valid Directory";
constexpr int kSoundVCRSwitch = 114;
constexpr float kVCRSilence = 0.4f;
// This and the switch end count from the end of the silence, not from the start of the timer.
constexpr float kVCRWhiteRise = 0.125f;
constexpr float kVCRSwitchEnd = 0.25f;
constexpr float kVCRFadeOut = 50.0f;
constexpr int kFullScreenRefresh = 60;

// A true modulo into [0, count), so any index selects an entry; -1 for an empty list.
int WrapIndex(int index, int count)
{
    if (count <= 0)
        return -1;
    // The C++ remainder keeps the sign of the index: -1 of 5 entries gives -1, which the next line
    // turns into 4, the last entry.
    const int wrapped = index % count;
    return wrapped < 0 ? wrapped + count : wrapped;
}

// Held to [0, count - 1]; -1 for an empty list.
int ClampIndex(int index, int count)
{
    if (count <= 0)
        return -1;
    return index < 0 ? 0 : (index >= count ? count - 1 : index);
}

void PlayVCRSwitchSound()
{
    // The third argument varies with each call so repeats differ: a random value of 0.5 gives 1.0.
    if (IGameAudio* audio = GetGameAudio())
        audio->PlaySound(kSoundVCRSwitch, 1.0f, 0.9f + 0.2f * DCR_GetRandomUnit2(), 0.0f);
}

} // namespace

String CGameManager::MapFolderOf(const String& mapName) const
{
    // Only the last extension is cut: "Hill.map" gives the maps folder plus "Hill/". A name
    // without a dot is used whole.
    const int dot = mapName.ReverseFind('.');
    return m_strMapsFolder + (dot < 0 ? mapName : mapName.Left(dot)) + "/";
}

void CGameManager::SelectTheme(int nIndex)
{
    // The index is compared before it is wrapped, so an index that wraps back to the current theme
    // still resets stage and event.
    if (nIndex != m_nCurrentTheme)
        m_nCurrentStage = m_nCurrentEvent = 0;
    const int count = m_Themes.GetSize();
    if (count == 0)
    {
        DebugLogAt("CGameManager::SelectTheme", kSource, __LINE__, "no themes to select %d from", nIndex);
        m_nCurrentStage = m_nCurrentEvent = -1;
    }
    m_nCurrentTheme = WrapIndex(nIndex, count);
    if (m_pUserInformation)
        m_pUserInformation->SelectTheme(m_nCurrentTheme);
    // No event has been picked in the new theme yet, so a placeholder replaces the old theme's
    // folder until a stage or event is selected.
    m_strMapFolder = kNoMapFolder;
}

void CGameManager::SelectStage(int nIndex)
{
    const CGameTheme* theme = GetCurrentTheme();
    m_nCurrentStage = ClampIndex(nIndex, theme ? theme->m_Stages.GetSize() : 0);
    const CGameStage* stage = GetCurrentStage();
    // A new stage starts at its first event; -1 marks a missing stage or one without events, and
    // the map folder then keeps its old value.
    m_nCurrentEvent = stage && stage->m_Events.GetSize() > 0 ? 0 : -1;
    if (m_pUserInformation)
        m_pUserInformation->SelectStage(m_nCurrentStage);
    if (stage && stage->m_Events.GetSize() > 0)
        m_strMapFolder = MapFolderOf(stage->m_Events[0]->m_strMapName);
}

void CGameManager::SelectEvent(int nIndex)
{
    const CGameStage* stage = GetCurrentStage();
    m_nCurrentEvent = ClampIndex(nIndex, stage ? stage->m_Events.GetSize() : 0);
    const CGameLevelData* event = GetCurrentLevelData();
    if (event)
        m_strMapFolder = MapFolderOf(event->m_strMapName);
    if (m_pUserInformation)
        m_pUserInformation->SelectLevel(m_nCurrentEvent);
    // Nests the theme, stage and event folders under the worlds folder. Without an event the
    // previous path stays.
    if (event)
        m_strEventFolder.Format("%s%s/%s/%s/", m_strWorldsFolder.c_str(),
                                GetCurrentTheme()->m_strFolder.c_str(), stage->m_strFolder.c_str(),
                                event->m_strFolder.c_str());
}

void CGameManager::ExitToMenus()
{
    delete m_pScene;
    // Update calls UpdateScene right after this method, and the null pointer is what makes it skip
    // the deleted scene.
    m_pScene = nullptr;
    m_nGameState = GAME_STATE_FRONT_END;
    m_fExitTime = m_fTotalTime;
    gGameTimers[kTimerLeftStage].Start(0.0f, 1);
}

void CGameManager::ScheduleExitToMenus()
{
    // Only notes the time; Update leaves once a further second of game time has passed. StartStage
    // calls this off by setting the time to FLT_MAX.
    m_fExitToMenusTime = m_fTotalTime;
}

void CGameManager::RequestStageEnd(int bCompleted)
{
    // A clip played back answered with its own stunts and talents: the player's answer again.
    GetClipGameLink().RestorePlayerFlags();
    m_bStageCompleted = bCompleted;
    // UpdateEndOfEvent acts on the request, and only when no menu transition is running, so it may
    // wait several updates. A second call before then replaces the completed flag.
    m_bStageEndRequest = 1;
}

void CGameManager::RestartSwitchCue()
{
    PlayVCRSwitchSound();
    gGameTimers[kTimerVCRSwitch].Start(0.0f, 1);
    m_bVCRSwapped = 0;
    // With the target equal to the current mode, the sound and the white flash run again but the
    // look stays the same.
    m_nVCRTargetMode = m_nVCRMode;
}

int CGameManager::SetVCRMode(int nMode)
{
    // Returns 0 without a sound or flash when the mode is already on, so UpdateEndOfEvent can ask
    // for mode 0 after every event.
    if (nMode == m_nVCRMode)
        return 0;
    PlayVCRSwitchSound();
    gGameTimers[kTimerVCRSwitch].Start(0.0f, 1);
    m_fVCRSwitchTime = m_fTotalTime;
    m_bVCRSwapped = 0;
    // The mode is only noted here; UpdateVCRSwitch makes it current when the white is at its
    // height.
    m_nVCRTargetMode = nMode;
    return 1;
}

// Silent for 0.4 s, then white rises over 0.125 s, the look swaps at 0.525 s and the white is gone at
// 0.65 s.
void CGameManager::UpdateVCRSwitch()
{
    CGameTimer& timer = gGameTimers[kTimerVCRSwitch];
    if (!timer.IsStarted())
        return;
    const float elapsed = timer.GetElapsedTime() - kVCRSilence;
    // Held at 0 during the silence, which keeps the white at 0. At 0.4625 s on the timer t is
    // 0.0625 and the white is 0.5.
    const float t = elapsed > 0.0f ? elapsed : 0.0f;
    if (t < kVCRWhiteRise)
    {
        m_fWhiteAmount = t / kVCRWhiteRise;
        m_fVCRAmount = m_nVCRMode ? 1.0f : 0.0f;
    }
    else if (t < kVCRSwitchEnd)
    {
        // Whole frames of the timer fall short of the swap time by a rounding (0.525 s is not a whole
        // number of 1/60 s steps), so the swap is the first step of this phase rather than a mark.
        if (m_pScene && !m_bVCRSwapped)
        {
            m_bVCRSwapped = 1;
            m_pScene->ClearTransientEffects();
            if (m_nVCRTargetMode)
                m_fVCRFadeOut = kVCRFadeOut;
            m_nVCRMode = m_nVCRTargetMode;
        }
        m_fVCRAmount = m_nVCRMode ? 1.0f : 0.0f;
        // Falls from 1 at t = 0.125 through 0.5 at t = 0.1875 to 0 at t = 0.25.
        const float white = (kVCRSwitchEnd - t) / kVCRWhiteRise;
        m_fWhiteAmount = white > 0.0f ? white : 0.0f;
    }
    else
    {
        timer.Reset();
        // A switch that ran without a scene never swapped; its target is dropped here and the old
        // mode stays.
        m_nVCRTargetMode = m_nVCRMode;
        m_fWhiteAmount = 0.0f;
        m_fVCRAmount = m_nVCRMode ? 1.0f : 0.0f;
        m_fVCRFadeOut = kVCRFadeOut;
        return;
    }
    timer.UpdateElapsed();
}

void CGameManager::NextAttemptSerial()
{
    // Takes the counter's value before the increment and replaces a number still waiting.
    // BeginStatsSessionWhenReady later turns it into the session's number.
    m_nPendingAttemptSerial = m_nAttemptCounter++;
}

void CGameManager::ClearPendingSerials(int nArg)
{
    // An open session is closed first and a waiting attempt keeps its number: with session 4 open
    // and 5 pending, 5 can still open the next session. Only without a session is the pending
    // number dropped.
    if (m_nStatsSessionSerial != -1)
    {
        if (IUserManager* users = GetUserManager())
            users->EndStatsSession(nArg);
        m_nStatsSessionSerial = -1;
    }
    else
        m_nPendingAttemptSerial = -1;
}

int CGameManager::HasPendingSerial(int nWhich) const
{
    const bool open = m_nStatsSessionSerial != -1;
    // For 1 the answer is yes only if the session is open and no newer attempt waits behind it.
    if (nWhich == 1)
        return open && m_nPendingAttemptSerial == -1 ? 1 : 0;
    return open ? 1 : 0;
}

void CGameManager::BeginStatsSessionWhenReady()
{
    IUserManager* users = GetUserManager();
    if (m_nStatsSessionSerial != -1)
    {
        // The user manager may have closed the session itself; its number is then forgotten, and a
        // pending attempt can start at the next call at the earliest.
        if (users && !users->IsStatsSessionOpen())
            m_nStatsSessionSerial = -1;
        return;
    }
    if (!m_pScene || m_pScene->IsSharedClipPlayback() || m_nPendingAttemptSerial == -1 ||
        m_pScene->m_bRoundOver)
        return;
    // The menu must be in the playing state and also heading for it, so no session opens during a
    // change of state.
    if (!m_pGameMenu || m_pGameMenu->GetState() != IGameMenu::kStatePlaying ||
        m_pGameMenu->GetNextState() != IGameMenu::kStatePlaying || m_pGameMenu->IsTransitionBusy())
        return;
    if (users)
        users->BeginStatsSession(1);
    m_nStatsSessionSerial = m_nPendingAttemptSerial;
    // The leaderboard and the level's checksum are taken at the start, so a later change of
    // selection does not alter what this session refers to.
    m_SessionLBInfo = FindLeaderboardInfo(m_nCurrentTheme, m_nCurrentStage, m_nCurrentEvent);
    const CGameLevelData* event = GetCurrentLevelData();
    m_dwSessionLevelCRC = event ? event->m_dwLevelCRC32 : 0;
    m_nPendingAttemptSerial = -1;
}

int CGameManager::ChangeDisplayMode(int nWidth, int nHeight, int bFullScreen, int bVSync)
{
    CGraphicsContext* context = CurrentGraphicsContext();
    if (!context)
        return 0;
    // A full-screen size missing from the list is still tried, at 60; a window passes 0.
    UINT refresh = bFullScreen ? kFullScreenRefresh : 0;
    if (bFullScreen)
    {
        for (int i = 0; i < context->GetResolutionCount(); ++i)
        {
            const TGraphicsResolution* mode = context->GetResolution(i);
            if (mode->nWidth == static_cast<UINT>(nWidth) && mode->nHeight == static_cast<UINT>(nHeight))
            {
                refresh = mode->nRefreshRate;
                break;
            }
        }
        // Reached with 0 only when the matching mode reports no refresh rate; the change is then
        // refused.
        if (refresh == 0)
            return 0;
    }
    if (!context->SetDisplayMode(static_cast<UINT>(nWidth), static_cast<UINT>(nHeight), refresh,
                                 static_cast<UINT>(bVSync)))
        return 0;
    return ResumeDevices();
}

const String& CGameManager::ReadMapFrontTexture(String& out)
{
    CXMLParser parser;
    parser.SetCallback(this);
    // The parser calls OnElementBegin, which fills the member. A map without a GameScene element
    // leaves the earlier texture in place. FindCurrentMap must have set the path and folder.
    parser.ParseFile(m_strMapPath.c_str());
    out = m_strFrontTexture;
    return m_strFrontTexture;
}

int CGameManager::OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                                 int count)
{
    if (!MatchXMLName("GameScene", name, nameLength))
        return 0;
    String texture;
    if (const TXMLAttribute* front = FindXMLAttribute("FrontTexture", attributes, count))
        XMLTextToString(front->m_pValue, front->m_nValueLength, texture);
    // Without the attribute the result is the map folder alone.
    m_strFrontTexture = m_strMapFolder + texture;
    return 0;
}

int CGameManager::IsMenuFree() const
{
    if (!AreAssetsReady() || (m_bStageStarting && !m_bPendingSceneReady))
        return 0;
    if (!m_pGameMenu)
        return 1;
    const int state = m_pGameMenu->GetState();
    // Relies on the order of the state numbers: 13 to 17 cover loading, playing, paused and both
    // score screens.
    if (state >= IGameMenu::kStateLoading && state <= IGameMenu::kStateTutorialScore)
        return 0;
    // A menu opened from the pause screen still has a stage behind it, so it does not count as
    // free.
    return m_pGameMenu->IsInHistory(IGameMenu::kStatePaused) ? 0 : 1;
}

void CGameManager::UpdateAudio()
{
    IGameAudio* audio = GetGameAudio();
    if (!audio)
        return;
    // Set at every update, so the sound returns by itself when the window becomes active again.
    audio->SetWindowVolume(m_bWindowActive ? 1.0f : 0.0f);
    audio->Update();
}
