// The leaderboards screen's navigation: boards by keys, arrows and event icons, the filter, the
// cursor and pages over the rows, the first page and window, and the mouse over the rows.

#include "platform/win32/VirtualKeys.h"
#include "platform/xinput/XInput.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameSettings.h"
#include "powder/App/GameTheme.h"
#include "powder/App/LeaderboardInfo.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUILayerServices.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/LeaderboardBoardMoves.h"
#include "powder/GUI/LeaderboardsTVMenu.h"
#include "powder/Scene/SceneSounds.h"

namespace
{

// Bounds for the mouse test in UpdateRowMouse. Row i starts at 172.8 + 25.2 * i, so row 3 covers y
// from 248.4 to 273.4.
constexpr float kRowsLeft = 470.0f;
constexpr float kRowsRight = 970.0f;
constexpr float kRowsTop = 172.8f;
constexpr float kRowPitch = 25.2f;
// Slightly less than the pitch, so the 0.2 strip between two rows belongs to neither and no point
// can match two rows.
constexpr float kRowHeight = 25.0f;
constexpr float kIconFade = 0.25f;
// ARGB values: the selected icon is fully opaque, and the others keep their colour at alpha 0x40,
// about a quarter.
constexpr D3DCOLOR kIconSelected = 0xFFFFFFFFu;
constexpr D3DCOLOR kIconOther = 0x40FFFFFFu;

// Dereferences the global without a test. UpdateNavigation checks the pointer before it calls any
// of the steps below, so a new caller of those steps must check it as well.
CGameManager& Manager()
{
    return *gGlobalGameManager;
}

void Sound(int nSound, float fVolume = 1.0f)
{
    PlaySceneSound(nSound, fVolume, 1.0f);
}

// True only in the frame the left button goes down; a held button does not count again.
bool MousePressed()
{
    return Manager().m_abMouseButtons[0] && !Manager().m_abPrevMouseButtons[0];
}

} // namespace

// Runs one navigation pass and returns 1, or returns 0 without touching anything during a menu
// transition or without a game manager. The board is settled first, then the filter and the rows,
// because the row steps work on whatever board and filter the reader has been told to want.
int CLeaderboardsTVMenu::UpdateNavigation()
{
    GameMenu& menu = *GetGameMenu();
    if (menu.m_bTransition || !gGlobalGameManager)
        return 0;
    CLeaderboardReader& reader = menu.m_LeaderboardReader;
    reader.Update();
    // Kept from before any input is applied; comparing it with nBoard at the end is what triggers
    // ChangeBoard.
    const int nBefore = reader.GetWantedBoard();
    if (m_pHintA)
        m_pHintA->m_bSkip = m_bRowHasClip ? 0 : 1;
    // Taken once for the whole pass, so clearing m_bAccepted in one step does not hide the click
    // from the tests that follow. It is -1 when the cursor is hidden or nothing was accepted.
    const int nClicked = menu.IsCursorShown() && m_bAccepted ? m_nSelection : -1;

    bool bInsideStage = false;
    int nBoard = nBefore;
    if (Manager().IsKeyPressed(VK_RIGHT) || Manager().IsKeyPressed(VK_LEFT))
        nBoard = BoardByKeys(nBoard, bInsideStage);
    UpdateFilter(nClicked);
    if (nClicked >= LBTV_ITEM_FIRST_EVENT_ICON &&
        nClicked < LBTV_ITEM_FIRST_EVENT_ICON + kLeaderboardEventIcons)
    {
        // The icon index counts playable events only, so it is translated to an event number
        // before the board lookup. If no board is found, the current one stays.
        const LBInfo info = GetLeaderboardInfo(nBoard);
        const int nEvent = reader.FindNthPlayableEvent(nClicked - LBTV_ITEM_FIRST_EVENT_ICON);
        if (info.nPart >= 0)
        {
            const int nFound = FindLeaderboardIndex(info.nPart, info.nStage, nEvent);
            nBoard = nFound >= 0 ? nFound : nBoard;
            bInsideStage = true;
        }
        m_bAccepted = 0;
    }
    if (nClicked == LBTV_ITEM_ARROW_LEFT || nClicked == LBTV_ITEM_ARROW_RIGHT)
    {
        nBoard = BoardByArrows(nBoard, nClicked);
        m_bAccepted = 0;
    }
    // Must come before HighlightEventIcons, which reads the wanted board back from the reader.
    reader.SetBoard(nBoard);
    gGameSettings.LastLBID = nBoard;
    if (nBoard != nBefore)
        ChangeBoard(nBefore, nBoard, bInsideStage);
    HighlightEventIcons(bInsideStage && nBoard != nBefore);

    // The up and down arrows are read from hover and the raw button instead of the accepted item,
    // as UpdateRows also repeats the move while the button stays down over them.
    const bool bUpClicked = m_nHovered == LBTV_ITEM_ARROW_UP && MousePressed();
    const bool bDownClicked = m_nHovered == LBTV_ITEM_ARROW_DOWN && MousePressed();
    if (bUpClicked || bDownClicked)
        m_bAccepted = 0;
    UpdateRows(bUpClicked, bDownClicked);
    // Depends on UpdateRows having run: that step drops the page while the rows are invalid, and
    // this one picks a new page once they are valid and the reader is idle.
    PlaceFirstPage();
    RequestFirstWindow();
    UpdateRowMouse();
    // Starts the clip again each time it has stopped, so it loops for as long as the cursor row
    // has one.
    if (m_bRowHasClip && m_pWatchButton && m_bWatchShowsClip && !m_pWatchButton->m_bPlaying)
        m_pWatchButton->PlayVideo(0, 0);
    return 1;
}

// Right and Left: the next or previous playable event of the stage, else the next or previous stage
// with a playable event.
int CLeaderboardsTVMenu::BoardByKeys(int nBoard, bool& bInsideStage)
{
    const CLeaderboardReader& reader = GetGameMenu()->m_LeaderboardReader;
    const bool bRight = Manager().IsKeyPressed(VK_RIGHT) != 0;
    const LBInfo info = GetLeaderboardInfo(nBoard);
    const bool bEventBoard = nBoard >= kGlobalBoardCount && info.nPart >= 0;
    // A global board has no stage of its own, so the move starts from the game manager's current
    // theme and stage.
    const int nPart = bEventBoard ? info.nPart : Manager().m_nCurrentTheme;
    const int nStage = bEventBoard ? info.nStage : Manager().m_nCurrentStage;
    const int n = bEventBoard ? reader.CountPlayableEventsBefore(info.nEvent) : 0;
    if (bEventBoard)
    {
        const int nPlayable = CountPlayableEvents(nPart, nStage);
        // With three playable events, Right on the second (n = 1) goes to the third, since 2 < 3;
        // Right on the third falls through to the next stage. Events beyond the four icons are not
        // reached this way.
        if (bRight && n < kLeaderboardEventIcons - 1 && n + 1 < nPlayable)
        {
            bInsideStage = true;
            return FindLeaderboardIndex(nPart, nStage, reader.FindNthPlayableEvent(n + 1));
        }
        if (!bRight && n > 0)
        {
            bInsideStage = true;
            return FindLeaderboardIndex(nPart, nStage, reader.FindNthPlayableEvent(n - 1));
        }
    }
    // Right enters a stage at its first event and Left at its last, so repeated presses walk the
    // events in one continuous order.
    const TStageMove move =
        MoveToStage(nPart, nStage, bRight ? 1 : -1, false, bRight ? EVENT_PICK_FIRST : EVENT_PICK_LAST, 0);
    return move.nBoard >= 0 ? move.nBoard : nBoard;
}

// The board arrows: over the global boards, then stage by stage with an event of the same type.
int CLeaderboardsTVMenu::BoardByArrows(int nBoard, int nItem)
{
    const bool bRight = nItem == LBTV_ITEM_ARROW_RIGHT;
    const CGameLevelData* pCurrent = Manager().GetCurrentLevelData();
    const int nType = pCurrent ? pCurrent->m_nTargetType : 0;
    if (nBoard < kGlobalBoardCount)
    {
        if (bRight && nBoard < kGlobalBoardCount - 1)
            return nBoard + 1;
        if (!bRight && nBoard > 0)
            return nBoard - 1;
        // Past the global boards: the first stage of the first part, or the last of the last.
        const TStageMove move =
            bRight ? FirstStageBoard(EVENT_PICK_BY_TYPE, nType) : LastStageBoard(EVENT_PICK_BY_TYPE, nType);
        return move.nBoard >= 0 ? move.nBoard : nBoard;
    }
    const LBInfo info = GetLeaderboardInfo(nBoard);
    const TStageMove move =
        MoveToStage(info.nPart, info.nStage, bRight ? 1 : -1, true, EVENT_PICK_BY_TYPE, nType);
    // Closes the ring: Right past the last stage gives board 0, and Left before the first stage
    // gives board 2, the last global one.
    if (move.bPastEnd)
        return bRight ? 0 : kGlobalBoardCount - 1;
    return move.nBoard >= 0 ? move.nBoard : nBoard;
}

void CLeaderboardsTVMenu::UpdateFilter(int nClicked)
{
    CLeaderboardReader& reader = GetGameMenu()->m_LeaderboardReader;
    const bool bCycle = (Manager().m_MergedPad.wPressed & XINPUT_GAMEPAD_X) != 0 ||
                        Manager().IsKeyPressed('X') || nClicked == LBTV_ITEM_FILTER;
    if (!bCycle)
        return;
    const std::uint32_t dwFilter = reader.GetWantedFilter();
    // Steps to the next filter value and wraps from World to Friends. This needs the filter
    // constants to be consecutive, with Friends the lowest and World the highest.
    reader.SetFilter(dwFilter >= kReaderFilterWorld ? kReaderFilterFriends : dwFilter + 1);
    SetFilterButtonTexture();
    Sound(kSoundBoxConfirm);
    m_bAccepted = 0;
}

void CLeaderboardsTVMenu::ChangeBoard(int nBefore, int nAfter, bool bInsideStage)
{
    Sound(kSoundBoxConfirm);
    m_nLastClickedRow = -1;
    if (nAfter < kGlobalBoardCount)
    {
        ShowBoardPicture(true);
        RebuildEventIcons();
        return;
    }
    const LBInfo before = GetLeaderboardInfo(nBefore);
    const LBInfo after = GetLeaderboardInfo(nAfter);
    SelectBoardEvent();
    // Coming from a global board always counts as a new stage, as there is no earlier stage to
    // compare with.
    const bool bStageChanged =
        nBefore < kGlobalBoardCount || before.nPart != after.nPart || before.nStage != after.nStage;
    // Between events of one stage the picture stays and only the icons' highlight moves.
    if (bStageChanged || !bInsideStage)
    {
        if (bStageChanged)
            ShowBoardPicture(true);
        RebuildEventIcons();
    }
}

// The board's event icon in full, the others dimmed.
void CLeaderboardsTVMenu::HighlightEventIcons(bool bForce)
{
    const CLeaderboardReader& reader = GetGameMenu()->m_LeaderboardReader;
    const LBInfo info = GetLeaderboardInfo(reader.GetWantedBoard());
    // k is the icon's place among the playable events, or -1 on a board without an event; in that
    // case a forced refresh dims every icon.
    const int k = info.nEvent >= 0 ? reader.CountPlayableEventsBefore(info.nEvent) : -1;
    const CGUILayer* pCurrent = k >= 0 && k < kLeaderboardEventIcons ? m_apEventIcons[k] : nullptr;
    // Catches a current icon that is at rest in the wrong colour. An icon still fading is left
    // out, otherwise the fade would be restarted every frame.
    const bool bStale = pCurrent && !pCurrent->m_bFading && pCurrent->GetColor() != kIconSelected;
    if (!bForce && !m_bRefreshLayers && !bStale)
        return;
    for (int i = 0; i < kLeaderboardEventIcons; ++i)
    {
        if (m_apEventIcons[i])
            m_apEventIcons[i]->FadeToColor(i == k ? kIconSelected : kIconOther, kIconFade);
    }
}

void CLeaderboardsTVMenu::UpdateRows(bool bArrowUpClicked, bool bArrowDownClicked)
{
    const GameMenu& menu = *GetGameMenu();
    const CLeaderboardReader& reader = menu.m_LeaderboardReader;
    if (!reader.AreRowsValid())
    {
        // Dropping the page makes PlaceFirstPage choose a fresh one when rows are valid again.
        m_nPageTop = kNoPage;
        return;
    }
    const std::uint32_t dwTotal = reader.GetTotal();
    const CGameManager& manager = Manager();
    // Down wins when both directions are pressed in the same frame.
    const bool bDown = manager.IsKeyPressed(VK_DOWN) || manager.m_nMouseWheel < 0 || bArrowDownClicked;
    const bool bUp = !bDown && (manager.IsKeyPressed(VK_UP) || manager.m_nMouseWheel > 0 || bArrowUpClicked);
    const bool bMouseDown = manager.m_abMouseButtons[0] != 0;
    const bool bHeldDown = manager.m_anKeys[VK_DOWN] || (m_nHovered == LBTV_ITEM_ARROW_DOWN && bMouseDown);
    const bool bHeldUp = manager.m_anKeys[VK_UP] || (m_nHovered == LBTV_ITEM_ARROW_UP && bMouseDown);
    const int nMoves =
        StepCursorRepeat(LeaderboardCursorRepeat(), bDown || bUp, bHeldDown || bHeldUp, manager.m_fFrameStep);
    // A fresh press outranks a held key: Up pressed while Down is held moves up in that frame.
    // With both merely held, the cursor goes down.
    const int nDirection = bDown || (!bUp && bHeldDown) ? 1 : -1;
    TBoardPage page = Page();
    for (int i = 0; i < nMoves; ++i)
    {
        // The press sounds in full, a repeat at half the volume.
        Sound(kSoundMenuMove, i == 0 && (bDown || bUp) ? 1.0f : 0.5f);
        if (page.nPageTop == kNoPage)
            continue;
        page.nCursorRow += nDirection;
        SettlePage(page, dwTotal);
    }
    if (manager.m_MergedPad.bLeftTriggerPressed)
        PageUp(page, dwTotal);
    if (manager.m_MergedPad.bRightTriggerPressed)
        PageDown(page, dwTotal);
    SettlePage(page, dwTotal);
    m_nCursorRow = page.nCursorRow;
    m_nPageTop = page.nPageTop;
    // The cursor may move past the loaded rows; the window that covers the new page is requested
    // only while the reader is idle.
    if (m_nPageTop != kNoPage && reader.IsIdle() &&
        IsPageOutsideWindow(page, dwTotal, reader.GetWindowStart(), reader.GetWindowEnd()))
        GetGameMenu()->m_LeaderboardReader.RequestWindow(WindowStartForPage(page, dwTotal));
}

// The first page lands on the player (friends and own place) or on the top of the board.
void CLeaderboardsTVMenu::PlaceFirstPage()
{
    const CLeaderboardReader& reader = GetGameMenu()->m_LeaderboardReader;
    if (m_nPageTop != kNoPage || !reader.IsIdle() || !reader.AreRowsValid())
        return;
    int nRank = 1;
    switch (reader.GetWantedFilter())
    {
    case kReaderFilterFriends:
        nRank = reader.GetMyRow() > 0 ? reader.GetMyRow() : 1;
        break;
    case kReaderFilterMyScore:
        // Without a rank there is no row to land on, so the page stays unset and this step tries
        // again on the next update.
        if (reader.GetMyRank() < 1)
            return;
        nRank = reader.GetMyRank();
        break;
    default:
        break;
    }
    const TBoardPage page = FirstPageAround(nRank);
    m_nPageTop = page.nPageTop;
    m_nCursorRow = page.nCursorRow;
}

void CLeaderboardsTVMenu::RequestFirstWindow()
{
    CLeaderboardReader& reader = GetGameMenu()->m_LeaderboardReader;
    const std::uint32_t dwFilter = reader.GetWantedFilter();
    // My Score waits for the lookup because the start of its window is worked out from the
    // player's own rank.
    if (!reader.NeedsRead() || reader.IsWindowRequested() ||
        (dwFilter == kReaderFilterMyScore && !reader.IsLookupDone()))
        return;
    reader.RequestWindow(FirstWindowStart(dwFilter, reader.GetMyRank()));
}

void CLeaderboardsTVMenu::UpdateRowMouse()
{
    GameMenu& menu = *GetGameMenu();
    const CLeaderboardReader& reader = menu.m_LeaderboardReader;
    if (!reader.IsIdle() || !menu.IsCursorShown())
        return;
    float x = 0.0f;
    float y = 0.0f;
    GetGUIPointerReference(&x, &y);
    int nRow = -1;
    for (int i = 0; i < kBoardPageRows && nRow < 0; ++i)
    {
        // Both edges are exclusive, so a pointer exactly on a row's top line hits nothing.
        const float fInto = y - (kRowsTop + kRowPitch * static_cast<float>(i));
        if (x >= kRowsLeft && x <= kRowsRight && fInto > 0.0f && fInto < kRowHeight)
            nRow = i;
    }
    if (nRow >= 0)
    {
        // The page top is the rank of the first row: with a top of 9, row 2 is rank 11. The rank
        // must be within the total and inside the loaded window, whose end is exclusive, or the
        // row counts as empty.
        const std::int64_t nRank = static_cast<std::int64_t>(m_nPageTop) + nRow;
        const bool bListed = m_nPageTop != kNoPage && reader.AreRowsValid() && nRank <= reader.GetTotal() &&
                             nRank >= reader.GetWindowStart() && nRank < reader.GetWindowEnd();
        nRow = bListed ? nRow : -1;
    }
    // Sounds once on entering a row, not in every frame the pointer rests there.
    if (nRow != m_nHoveredRow && nRow >= 0)
        Sound(kSoundMenuMove);
    m_nHoveredRow = nRow;
    if (nRow < 0 || !MousePressed())
        return;
    Sound(kSoundBoxConfirm);
    // The cursor is relative to the page, so the row index is stored as it is and the page does
    // not move.
    m_nCursorRow = nRow;
    if (m_pWatchButton && m_bWatchShowsClip && !m_pWatchButton->m_bPlaying)
        m_pWatchButton->PlayVideo(0, 0);
}
