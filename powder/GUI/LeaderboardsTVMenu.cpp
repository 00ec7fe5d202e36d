/*
 * Runs the leaderboards screen from opening to leaving. Open picks a board, loads the textures and
 * builds the layers. Update then passes control through playback failure, actions, navigation,
 * freeing of retired layers and Back, and a step that returns 0 or false ends that update.
 * Watching a clip spans several updates, held together by flags: m_bWatchPending, then
 * m_bDownloading, then m_bClipLoaded, which starts the replay. The jump to an event has its own
 * flag, and both share the menu's single message box, so one waits while the other is pending. The
 * board and filter are stored in the menu on leaving, for the next opening.
 */
#include "powder/GUI/LeaderboardsTVMenu.h"

#include "platform/win32/VirtualKeys.h"
#include "platform/xinput/XInput.h"
#include "powder/App/GameClipLink.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameSettings.h"
#include "powder/App/GameTheme.h"
#include "powder/App/LeaderboardInfo.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserManager.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuReturn.h"
#include "powder/Online/SteamFunctions.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <cfloat>

namespace
{

constexpr int kSoundDownloadStarts = 76;
constexpr float kDoubleClickSeconds = 0.5f;
constexpr int kDownloadFinished = 1;

CGameManager* Manager()
{
    return gGlobalGameManager;
}

void Sound(int nSound)
{
    PlaySceneSound(nSound, 1.0f, 1.0f);
}

// A negative number is refused before the lookup; an entry whose nId is -1 counts as no board.
bool BoardExists(int nBoard)
{
    return nBoard >= 0 && GetLeaderboardInfo(nBoard).nId != -1;
}

// The board the screen shows when nothing is remembered: the usual one when the catalogue has it,
// else its first event board, else the first global board.
int DefaultBoard()
{
    if (BoardExists(kDefaultLeaderboardBoard))
        return kDefaultLeaderboardBoard;
    // Event boards are numbered after the global ones, so kGlobalBoardCount is itself the number
    // of the first event board.
    return BoardExists(kGlobalBoardCount) ? kGlobalBoardCount : 0;
}

// The newest history entry is the state this screen was entered from; -1 stands for an empty
// history.
int LastHistoryState(const GameMenu& menu)
{
    const int n = menu.m_History.GetSize();
    return n > 0 ? static_cast<int>(menu.m_History[n - 1]) : -1;
}

bool IsMessageBoxUp(const GameMenu& menu)
{
    return menu.m_bMessageBoxOpen != 0;
}

// The stages menu remembers the event as its selection.
void RememberStagesSelection(GameMenu& menu, const CGameManager& manager)
{
    // These calls return references into the menu's stored selections. The values come from the
    // manager, so the wanted event must be selected there first.
    menu.SavedSelectionOf(GMS_THEMES) = manager.m_nCurrentTheme;
    menu.StageSelectionOf(manager.m_nCurrentTheme) = manager.m_nCurrentStage;
    menu.EventSelectionOf(manager.m_nCurrentTheme, manager.m_nCurrentStage) = manager.m_nCurrentEvent;
}

void SelectEventOf(CGameManager& manager, int nPart, int nStage, int nEvent)
{
    // One negative number leaves the whole selection as it was, so callers may pass a remembered
    // event that was never set.
    if (nPart < 0 || nStage < 0 || nEvent < 0)
        return;
    // The order matters: a stage number has meaning only within its theme, and an event number
    // only within its stage.
    manager.SelectTheme(nPart);
    manager.SelectStage(nStage);
    manager.SelectEvent(nEvent);
}

void UpdateUsers()
{
    if (IUserManager* pUsers = GetUserManager())
        pUsers->Update();
}

} // namespace

// One repeat state for the whole program, created at the first call and kept between openings of
// the screen.
TCursorRepeat& LeaderboardCursorRepeat()
{
    static TCursorRepeat repeat{FLT_MAX};
    return repeat;
}

CLeaderboardsTVMenu::~CLeaderboardsTVMenu()
{
    // Must run here, while the layers still exist: it takes the video off the watch button before
    // deleting it. The base destructor destroys the layers only afterwards.
    ReleaseAssets();
    // The retired layers are on the owned list still; the base destroys them with the others.
    m_RetiredLayers.RemoveAll();
}

void CLeaderboardsTVMenu::Open()
{
    GameMenu* pMenu = GetGameMenu();
    m_nHoveredRow = m_nLastClickedRow = -1;
    // Puts the last click infinitely far back, so the first click can never count as the second of
    // a pair.
    m_fLastClickTime = -FLT_MAX;
    Initialize(u"Leaderboards");
    m_dwFlags |= MENUF_NO_SELECTION;
    m_dwFlags &= ~(MENUF_GRID_2X2 | MENUF_GRID_2X3 | MENUF_HORIZONTAL | MENUF_VERTICAL | MENUF_SPATIAL);
    m_fTextScale = 1.2f;
    m_fLineSpacing = 0.1f;
    m_fLayoutFactor = 0.1f;
    m_vLineOrigin[0] = m_vLineOrigin[1] = 0.0f;
    m_vScreenScale[0] = 0.9f;
    m_vScreenScale[1] = 0.8f;
    m_vScreenOffset[0] = 0.0f;
    m_vScreenOffset[1] = -0.075f;
    m_pRoot = pMenu ? pMenu->m_pFrontRoot : nullptr;
    if (pMenu)
    {
        // The reader is reset before a board is chosen, as the choice is stored in the reader
        // itself.
        pMenu->m_LeaderboardReader.Reset(0);
        ChooseOpeningBoard();
    }
    m_nCursorRow = 0;
    // Until a page is set CursorRowIndex gives -1, so no row can be watched yet.
    m_nPageTop = kNoPage;
    if (pMenu)
        pMenu->m_LeaderboardReader.Update();
    // Flags left from an earlier visit would otherwise start a jump, a download or a replay at
    // once.
    m_bGoToEventPending = m_bWatchPending = m_bDownloading = m_bClipLoaded = m_bDownloadFailed = 0;
    m_bRowHasClip = 0;
    // Textures before layers: BuildLayers hands the loaded pointers to the new layers.
    InitScreen();
    BuildLayers();
    Show();
}

// A pending board is used once; else the last board shown, when the catalogue still has it; else the
// default (remembered from now on).
void CLeaderboardsTVMenu::ChooseOpeningBoard()
{
    GameMenu& menu = *GetGameMenu();
    CLeaderboardReader& reader = menu.m_LeaderboardReader;
    if (menu.m_nLeaderboardBoard != -1 && BoardExists(menu.m_nLeaderboardBoard))
    {
        reader.SetBoard(menu.m_nLeaderboardBoard);
        // The cast turns a negative filter into a huge number, so one comparison rejects both
        // ends: -1 becomes 4294967295, is not below kReaderFilterNone, and the world filter is
        // used.
        const auto dwFilter = static_cast<std::uint32_t>(menu.m_nLeaderboardFilter);
        reader.SetFilter(dwFilter < kReaderFilterNone ? dwFilter : kReaderFilterWorld);
    }
    else if (gGameSettings.LastLBID != -1 && BoardExists(gGameSettings.LastLBID))
    {
        reader.SetFilter(kReaderFilterWorld);
        reader.SetBoard(gGameSettings.LastLBID);
    }
    else
    {
        const int nBoard = DefaultBoard();
        reader.SetFilter(kReaderFilterWorld);
        reader.SetBoard(nBoard);
        gGameSettings.LastLBID = nBoard;
    }
    // Cleared on every path, also when the pending board was not in the catalogue, so that it
    // cannot affect a later opening.
    menu.m_nLeaderboardBoard = -1;
    menu.m_nLeaderboardFilter = static_cast<int>(kReaderFilterNone);
}

// Makes the board's event the manager's current one. The event icons, the "Unlocked" clip, the
// replay and the jump to the stages menu all read that selection. A board without an event leaves
// it untouched.
void CLeaderboardsTVMenu::SelectBoardEvent()
{
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = Manager();
    if (!pMenu || !pManager)
        return;
    const LBInfo info = GetLeaderboardInfo(pMenu->m_LeaderboardReader.GetWantedBoard());
    if (info.nEvent < 0)
        return;
    SelectEventOf(*pManager, info.nPart, info.nStage, info.nEvent);
    // Reads the name of the current event, so it has to follow the selection.
    pManager->LoadEventName(m_strEventName);
}

int CLeaderboardsTVMenu::Update()
{
    GameMenu* pMenu = GetGameMenu();
    if (!pMenu)
        return 0;
    // Taken before UpdateActions, which can change m_bDownloading within this update; UpdateBack
    // goes by the earlier value.
    const int bWasDownloading = m_bDownloading;
    if (!UpdatePlaybackFailure() || !UpdateActions() || !UpdateNavigation())
        return 0;
    FreeRetiredLayers();
    if (UpdateBack(bWasDownloading))
        return 0;
    return m_bAccepted;
}

// A watched clip that could not be played on is told of once the screen has come in; the player's
// answer clears the scene's mark. The screen waits while the message is up.
bool CLeaderboardsTVMenu::UpdatePlaybackFailure()
{
    GameMenu& menu = *GetGameMenu();
    CGameScene* pScene = Manager() ? Manager()->GetCurrentScene() : nullptr;
    if (!pScene || !pScene->m_bPlaybackFailed)
        return true;
    if (menu.IsMessageBoxAnswered())
    {
        menu.TakeMessageBoxAnswer();
        pScene->m_bPlaybackFailed = 0;
        return true;
    }
    const bool bFrontPlaying = menu.m_pFrontRoot && menu.m_pFrontRoot->m_bPlaying;
    // The message waits until the front layer has stopped playing. Until then no box is up, so the
    // function returns true and the screen goes on updating.
    if (!IsMessageBoxUp(menu) && !bFrontPlaying)
        menu.ShowMessageBox(kPlaybackFailedMessage, MSGBTN_OK);
    return !IsMessageBoxUp(menu);
}

// Destroys the layers whose slide or fade has ended. Each is first taken out of its parent's
// children and the owned list; otherwise the parent would keep a dangling pointer and the base
// would destroy the layer a second time. The loops run backwards because they remove entries as
// they go.
void CLeaderboardsTVMenu::FreeRetiredLayers()
{
    for (int i = m_RetiredLayers.GetSize() - 1; i >= 0; --i)
    {
        CGUILayer* pLayer = m_RetiredLayers[i];
        if (pLayer->m_bFading || pLayer->m_bAnimating)
            continue;
        if (CGUILayer* pParent = pLayer->GetParent())
        {
            for (int c = pParent->m_Children.GetSize() - 1; c >= 0; --c)
            {
                if (pParent->m_Children[c] == pLayer)
                    pParent->m_Children.RemoveAt(c);
            }
            pLayer->m_pParent = nullptr;
        }
        for (int o = m_OwnedLayers.GetSize() - 1; o >= 0; --o)
        {
            if (m_OwnedLayers[o] == pLayer)
                m_OwnedLayers.RemoveAt(o);
        }
        m_RetiredLayers.RemoveAt(i);
        CGUILayer::Destroy(pLayer);
    }
}

// Takes a layer out of use but leaves it alive to finish its animation. It stays on the owned
// list, so it is still destroyed if the screen closes first. Its item slots become null, so the
// cursor can no longer pick it.
void CLeaderboardsTVMenu::Retire(CGUILayer* pLayer)
{
    if (!pLayer)
        return;
    for (int i = m_ItemLayers.GetSize() - 1; i >= 0; --i)
    {
        if (m_ItemLayers[i] == pLayer)
            m_ItemLayers[i] = nullptr;
    }
    m_RetiredLayers.Add(pLayer);
}

// Back keeps the board for the next opening and returns where the screen was entered from.
bool CLeaderboardsTVMenu::UpdateBack(int bWasDownloading)
{
    GameMenu& menu = *GetGameMenu();
    CGameManager* pManager = Manager();
    const bool bFrontPlaying = menu.m_pFrontRoot && menu.m_pFrontRoot->m_bPlaying;
    if (!pManager || menu.m_bTransition || bWasDownloading || bFrontPlaying || IsMessageBoxUp(menu) ||
        !IsBackPressed())
        return false;
    // Stored as the pending board, which ChooseOpeningBoard prefers over the last board shown.
    menu.m_nLeaderboardBoard = menu.m_LeaderboardReader.GetWantedBoard();
    menu.m_nLeaderboardFilter = static_cast<int>(menu.m_LeaderboardReader.GetWantedFilter());
    switch (LastHistoryState(menu))
    {
    case GMS_PAUSE:
        ReturnToPauseMenu(menu);
        break;
    case GMS_EVENTS:
    case GMS_STAGES:
        // Showing an event board has moved the manager's selection to that event, so the one from
        // before is put back. With any part at -1 nothing was remembered and the selection stays.
        if (menu.m_nLastTheme != -1 && menu.m_nLastStage != -1 && menu.m_nLastEvent != -1)
        {
            SelectEventOf(*pManager, menu.m_nLastTheme, menu.m_nLastStage, menu.m_nLastEvent);
            RememberStagesSelection(menu, *pManager);
        }
        menu.SetState(GMS_EVENTS, 1);
        break;
    case GMS_SCORE:
        menu.m_anScoreShared[0] = menu.m_anScoreShared[1] = 1;
        SelectEventOf(*pManager, menu.m_nLastTheme, menu.m_nLastStage, menu.m_nLastEvent);
        menu.SetState(GMS_SCORE, 1);
        break;
    default:
        ReturnToMainMenu(menu);
        break;
    }
    // Dropped only now, after the switch has read it to decide where to return.
    menu.PopHistory();
    Sound(kSoundBoxCancel);
    return true;
}

// Decides which part of the watch or jump sequence runs in this update: replay, jump, download,
// new request, start of a download, in that order. Returns 0 when the rest of the update must not
// run, because the screen is being left or is waiting.
int CLeaderboardsTVMenu::UpdateActions()
{
    GameMenu& menu = *GetGameMenu();
    CGameManager* pManager = Manager();
    if (!pManager || menu.m_bTransition)
        return 0;
    // A loaded clip outranks everything else, but its replay is held back while the menu is in its
    // loading state.
    if (m_bClipLoaded && menu.m_eState != GMS_LOADING)
        return StartReplay();
    const bool bCursor = menu.IsCursorShown() != 0;
    const bool bGlobal = menu.m_LeaderboardReader.GetWantedBoard() < kGlobalBoardCount;
    const bool bGoToRequest = !bGlobal && ((pManager->m_MergedPad.wPressed & XINPUT_GAMEPAD_Y) != 0 ||
                                           (bCursor && m_bAccepted && m_nSelection == LBTV_ITEM_EVENT));
    // Not reached while a clip is pending or downloading, so the jump cannot take the answer to
    // the watch question.
    if (!m_bDownloading && !m_bWatchPending && !UpdateGoToEvent(bGoToRequest))
        return 0;
    if (m_bDownloading && !m_bClipLoaded)
        return UpdateDownload();
    UpdateWatchRequest(UpdateDoubleClick());
    // A waiting answer nobody asked for here is taken so that it cannot answer a later question.
    if (!m_bWatchPending && !m_bGoToEventPending && menu.IsMessageBoxAnswered() && !menu.m_bMessageBoxAnswer)
    {
        menu.TakeMessageBoxAnswer();
        m_bAccepted = 0;
    }
    // Passes only once the question is closed. A watch that needed no question gets here in the
    // same update that requested it.
    if (m_bWatchPending && !m_bDownloading && !IsMessageBoxUp(menu))
        return StartDownload();
    return 1;
}

// The downloaded clip replays: an interrupted event is abandoned, the replay comes back here.
int CLeaderboardsTVMenu::StartReplay()
{
    GameMenu& menu = *GetGameMenu();
    CGameManager& manager = *Manager();
    // Coming from the pause menu, the interrupted event cannot be resumed. The history is cut down
    // to the events menu, so that nothing leads back to the pause.
    if (LastHistoryState(menu) == GMS_PAUSE)
    {
        menu.m_History.RemoveAll();
        menu.m_History.Add(GMS_EVENTS);
        menu.m_bPauseVisible = 0;
        if (menu.m_pPauseRoot)
        {
            menu.m_pPauseRoot->PlayVideo(0, 0);
            menu.m_pPauseRoot->StopVideo(0);
        }
        menu.UpdatePauseOverlay();
        if (CGameScene* pScene = manager.GetCurrentScene())
        {
            pScene->AdvanceClock();
            pScene->IsPaused();
        }
        manager.ClearPendingSerials(0);
        UpdateUsers();
    }
    // The score screen cannot be returned to after a replay, so the events menu takes its place. A
    // history of only GMS_SCORE ends up as GMS_EVENTS, GMS_LEADERBOARDS after the push below.
    for (enGameMenuState& eState : menu.m_History)
    {
        if (eState == GMS_SCORE)
            eState = GMS_EVENTS;
    }
    menu.PushHistory(GMS_LEADERBOARDS);
    menu.m_nLeaderboardBoard = menu.m_LeaderboardReader.GetWantedBoard();
    menu.m_nLeaderboardFilter = static_cast<int>(menu.m_LeaderboardReader.GetWantedFilter());
    SelectBoardEvent();
    // Left set, it would make UpdateActions start the replay again.
    m_bClipLoaded = 0;
    menu.StartStage(1);
    return 0;
}

// The jump to the board's event in the stages menu; asks first when an event is interrupted. 0 stops
// the update.
int CLeaderboardsTVMenu::UpdateGoToEvent(bool bRequest)
{
    GameMenu& menu = *GetGameMenu();
    CGameManager& manager = *Manager();
    const CGameTheme* pTheme = manager.GetCurrentTheme();
    const bool bLocked = pTheme && pTheme->m_bLocked;
    if (bRequest && !m_bGoToEventPending && !IsMessageBoxUp(menu))
    {
        if (bLocked)
        {
            menu.ShowMessageBox(u"This part is still locked!", MSGBTN_BACK);
            m_bAccepted = 0;
            return 1;
        }
        m_bGoToEventPending = 1;
        // Only an interrupted event needs a question. In the other case a "yes" is entered as if
        // the player had given it, so both cases continue through the same code below, the second
        // without waiting.
        if (LastHistoryState(menu) == GMS_PAUSE)
            menu.ShowYesNoBox(u"Any Progress in the current event will be lost.\r\n\nAre you sure you "
                              u"want\r\nto proceed to events menu?");
        else
        {
            menu.m_bMessageBoxAnswered = 1;
            menu.m_bMessageBoxAnswer = 1;
        }
    }
    if (!m_bGoToEventPending)
        return 1;
    // Returning 0 holds the rest of the screen still while the question is open.
    if (IsMessageBoxUp(menu))
        return 0;
    // An answer of "no" drops the request. The 0 keeps the key press that closed the box from also
    // acting on the screen in this update.
    if (menu.IsMessageBoxAnswered() && !menu.TakeMessageBoxAnswer())
    {
        m_bGoToEventPending = 0;
        return 0;
    }
    m_bGoToEventPending = 0;
    menu.m_History.RemoveAll();
    menu.m_nLeaderboardBoard = menu.m_LeaderboardReader.GetWantedBoard();
    menu.m_nLeaderboardFilter = static_cast<int>(menu.m_LeaderboardReader.GetWantedFilter());
    // Select first, remember second: RememberStagesSelection copies whatever the manager has
    // selected at that moment.
    SelectBoardEvent();
    RememberStagesSelection(menu, manager);
    if (manager.HasPendingSerial(0))
    {
        manager.ClearPendingSerials(0);
        UpdateUsers();
    }
    Sound(kSoundBoxConfirm);
    menu.SetState(GMS_EVENTS, 1);
    return 0;
}

// The download's outcome: the clip is cued for the replay, or the failure message stays up until the
// player dismisses it.
int CLeaderboardsTVMenu::UpdateDownload()
{
    GameMenu& menu = *GetGameMenu();
    // The failure is set and its box opened in one call, so a failure with no box up means the
    // player has closed it. Everything is reset then, and the screen accepts input again.
    if (m_bDownloadFailed && !IsMessageBoxUp(menu))
    {
        if (menu.IsMessageBoxAnswered())
            menu.TakeMessageBoxAnswer();
        m_bWatchPending = m_bDownloading = m_bDownloadFailed = m_bClipLoaded = 0;
        m_bEnabled = 1;
        m_bRefreshLayers = 1;
        return 0;
    }
    IUserInformation* pProfile = Manager()->GetUserInfo();
    enum
    {
        PENDING,
        OK,
        FAILED
    } eStatus = PENDING;
    CMemoryStream* pClip = nullptr;
    if (!m_bDownloadFailed && pProfile && pProfile->GetDownloadedClipState() == kDownloadFinished)
    {
        pClip = pProfile->GetDownloadedClip();
        // A finished download without a stream, or with zero bytes, counts as failed.
        eStatus = pClip && pClip->GetSize() > 0 ? OK : FAILED;
    }
    // Losing the Steam login fails the download whatever state the clip is in.
    if (!SteamIsLoggedOn())
        m_bDownloadFailed = 1;
    else if (eStatus != PENDING)
    {
        if (eStatus == OK && !LoadGameClip(*Manager(), *pClip))
            eStatus = FAILED;
        // Released only after LoadGameClip has read the stream. pProfile cannot be null here,
        // since eStatus leaves PENDING only when there is a profile.
        pProfile->ReleaseDownloadedClip();
        m_bClipLoaded = eStatus == OK ? 1 : 0;
        m_bDownloadFailed = eStatus == FAILED ? 1 : 0;
    }
    if (m_bDownloadFailed && !IsMessageBoxUp(menu))
        menu.ShowMessageBox(u"Cannot download game-clip at this time.\r\nTruly sorry about that!\r\n\r\n"
                            u"Please try again later.",
                            MSGBTN_BACK);
    return 0;
}

// Reports the second press on the same row within half a second. After a click at 10.0 s, one at
// 10.4 s returns true, while one at 10.6 s is stored as a new first click. Moving the pointer to
// another row forgets the first click.
bool CLeaderboardsTVMenu::UpdateDoubleClick()
{
    const CGameManager& manager = *Manager();
    if (m_nHoveredRow != m_nLastClickedRow)
    {
        m_nLastClickedRow = -1;
        m_fLastClickTime = -FLT_MAX;
    }
    // Down now and up in the previous update: a held button counts once.
    if (!manager.m_abMouseButtons[0] || manager.m_abPrevMouseButtons[0])
        return false;
    if (m_nLastClickedRow != -1 && m_nLastClickedRow == m_nHoveredRow &&
        manager.m_fTotalTime - m_fLastClickTime < kDoubleClickSeconds)
        return true;
    if (m_nHoveredRow != -1)
    {
        m_nLastClickedRow = m_nHoveredRow;
        m_fLastClickTime = manager.m_fTotalTime;
    }
    return false;
}

void CLeaderboardsTVMenu::UpdateWatchRequest(bool bDoubleClick)
{
    GameMenu& menu = *GetGameMenu();
    const CGameManager& manager = *Manager();
    const bool bCursor = menu.IsCursorShown() != 0;
    // With the cursor shown, the watch button or a double click asks for the clip; without it, the
    // Return key does.
    const bool bRequest = (bCursor && m_bAccepted && m_nSelection == LBTV_ITEM_WATCH) || bDoubleClick ||
                          (!bCursor && manager.IsKeyPressed(VK_RETURN));
    if (!bRequest || m_bGoToEventPending || IsMessageBoxUp(menu) || menu.m_bTransition || m_bWatchPending)
        return;
    const int nRow = CursorRowIndex();
    if (!menu.m_LeaderboardReader.RowHasWatchableClip(nRow) ||
        menu.m_LeaderboardReader.GetRowClip(nRow) == kReaderNoClip)
    {
        m_bAccepted = 0;
        return;
    }
    m_bWatchPending = 1;
    if (LastHistoryState(menu) == GMS_PAUSE)
    {
        m_bAccepted = 0;
        // An old answer is wiped before the question opens, so that StartDownload cannot take it
        // for the reply.
        menu.m_bMessageBoxAnswered = 0;
        menu.m_bMessageBoxAnswer = 0;
        menu.ShowYesNoBox(u"Any Progress in the current event will be lost.\r\n\nAre you sure you want "
                          u"\r\nto watch this Drobble TV Clip?");
        return;
    }
    // Nothing is marked as answered here, so StartDownload finds no answer to take and goes
    // straight on to the request.
    menu.m_bMessageBoxAnswered = 0;
    menu.m_bMessageBoxAnswer = 1;
}

// The player's answer, or a watch without a question: the download of the cursor row's clip starts.
int CLeaderboardsTVMenu::StartDownload()
{
    GameMenu& menu = *GetGameMenu();
    if (menu.IsMessageBoxAnswered() && !menu.TakeMessageBoxAnswer())
    {
        m_bWatchPending = 0;
        return 1;
    }
    // The row is looked up and tested again because time may have passed since the request, with
    // the question open in between.
    const int nRow = CursorRowIndex();
    const CLeaderboardReader& reader = menu.m_LeaderboardReader;
    IUserInformation* pProfile = Manager()->GetUserInfo();
    if (!reader.RowHasWatchableClip(nRow) || !pProfile)
    {
        m_bWatchPending = 0;
        return 1;
    }
    const TLeaderboardRow& row = reader.GetRow(nRow);
    menu.m_SharedText = String(row.szName);
    // Keeps the row's data in the menu, where it outlasts this screen's use of the reader.
    menu.m_WatchedClip = row;
    Sound(kSoundDownloadStarts);
    m_bDownloading = 1;
    pProfile->RequestClipDownload(row.qwClip);
    return 1;
}

// Turns the cursor into an index into the reader's loaded rows. With page top 21, cursor row 3 and
// a window from 11 to 31, the rank is 24 and the index 13. It is -1 without a page, outside the
// window, or when fewer rows have arrived than the window spans. The sum is made in 64 bits so
// that a large page top cannot overflow.
int CLeaderboardsTVMenu::CursorRowIndex() const
{
    const GameMenu* pMenu = GetGameMenu();
    if (!pMenu || m_nPageTop == kNoPage)
        return -1;
    const CLeaderboardReader& reader = pMenu->m_LeaderboardReader;
    const std::int64_t nRank = static_cast<std::int64_t>(m_nPageTop) + m_nCursorRow;
    if (nRank < reader.GetWindowStart() || nRank >= reader.GetWindowEnd())
        return -1;
    const auto nIndex = static_cast<int>(nRank - reader.GetWindowStart());
    return nIndex < reader.GetRowCount() ? nIndex : -1;
}

// Points at the reader's own row, not at a copy, so use it before the reader updates its rows.
// Null when the cursor is on no loaded row.
const TLeaderboardRow* CLeaderboardsTVMenu::CursorRow() const
{
    const int nIndex = CursorRowIndex();
    return nIndex >= 0 ? &GetGameMenu()->m_LeaderboardReader.GetRow(nIndex) : nullptr;
}
