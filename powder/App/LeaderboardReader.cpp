/*
 * Reads leaderboard pages in the background and keeps the rows for display. The selection exists
 * three times: wanted is what the caller chose, issued is what the last read asked for, and shown
 * is what the rows belong to; the reader is settled when wanted and shown agree and nothing is
 * pending. Update, called once a frame, sends at most one read through Request and polls for the
 * answer through FetchResults. Under the own-score filter a lookup of the player's entry comes
 * first, and a page follows once RequestWindow has named a start rank.
 */
#include "powder/App/LeaderboardReader.h"

#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/App/LeaderboardInfo.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserManager.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{

constexpr int kReadStarted = 997;
constexpr int kNothingToRead = 13;
constexpr int kNoResults = 12;
constexpr int kReadFailed = 1627;
// In seconds. A new board or filter starts the wait at 0, so quick browsing sends no read for each
// board passed.
constexpr float kSelectionDelay = 1.0f;
constexpr std::uint32_t kRowsPerRead = 100;
// Boards from this catalogue index on (the events' boards) carry the detail columns.
constexpr int kFirstDetailedBoard = 4;
constexpr std::int32_t kLastGlobalBoardId = 3;
constexpr std::uint16_t kDetailColumns[] = {1, 2, 4, 3, 32, 5};
constexpr std::uint16_t kLookupColumns[] = {5};

float FrameTime()
{
    return gGlobalGameManager ? gGlobalGameManager->m_fFrameStep : 1.0f / 60.0f;
}

// A missing column reads as 0, which for the clip column means that the row has no clip.
std::int64_t ColumnValue(const TStatsReadRow& row, std::uint16_t wId)
{
    for (std::uint32_t c = 0; c < row.dwColumnCount && row.pColumns; ++c)
    {
        if (row.pColumns[c].wColumnId == wId)
            return row.pColumns[c].nValue;
    }
    return 0;
}

// Global boards carry part -1 and so give null here, as does an index outside the catalogue.
const CGameStage* StageOfBoard(int nBoard)
{
    const LBInfo info = GetLeaderboardInfo(nBoard);
    const CGameManager* pManager = gGlobalGameManager;
    if (!pManager || info.nPart < 0 || info.nPart >= pManager->m_Themes.GetSize())
        return nullptr;
    const CGameTheme* pTheme = pManager->m_Themes[info.nPart];
    if (!pTheme || info.nStage < 0 || info.nStage >= pTheme->m_Stages.GetSize())
        return nullptr;
    return pTheme->m_Stages[info.nStage];
}

bool IsPlayable(const CGameLevelData* pEvent)
{
    return pEvent && pEvent->m_nTargetType != CGameLevelData::kTrainingType;
}

} // namespace

// Drops what depends on the board and the user: the own entry and the page. A start rank of -1
// blocks page reads until RequestWindow sets one. The busy flag is left alone, since a read
// already sent still has to be answered.
void CLeaderboardReader::ForgetOwnEntry()
{
    m_bNeedLookup = 1;
    m_bLookupDone = 0;
    m_bMyRowFound = 0;
    m_dwTotal = 0;
    m_nMyRank = m_nMyScore = m_nMyRow = -1;
    m_bNeedRead = 1;
    m_bRowsValid = 0;
    m_fDelay = 0.0f;
    m_nStartRank = -1;
}

void CLeaderboardReader::SetBoard(int nIndex)
{
    // Choosing the same board again must not throw away its rows or restart the wait.
    if (nIndex == m_nWantedBoard)
        return;
    m_nWantedBoard = nIndex;
    ForgetOwnEntry();
}

void CLeaderboardReader::SetEventBoard(int nPart, int nStage, int nEvent)
{
    SetBoard(FindLeaderboardIndex(nPart, nStage, nEvent));
}

// The own entry belongs to board and user, not to the filter, so a finished lookup is kept and
// only the page is read anew.
void CLeaderboardReader::SetFilter(std::uint32_t dwFilter)
{
    if (dwFilter == m_dwWantedFilter)
        return;
    m_dwWantedFilter = dwFilter;
    m_bNeedRead = 1;
    m_bRowsValid = 0;
    m_fDelay = 0.0f;
    m_nStartRank = -1;
}

void CLeaderboardReader::RequestWindow(std::int32_t nRank)
{
    // Starts the wait at its limit instead of 0. The test is "greater than", so the next Update
    // only adds its frame time and the one after sends the read. If a read is already wanted, its
    // wait runs on and only the rank changes.
    if (!m_bNeedRead)
    {
        m_bNeedRead = 1;
        m_fDelay = kSelectionDelay;
    }
    m_nStartRank = nRank;
}

// Marks rows, lookup and shown selection as stale. The start rank and the wait are not touched.
void CLeaderboardReader::Reset(int bKeepSelection)
{
    m_bRowsValid = 0;
    if (!bKeepSelection)
    {
        m_dwWantedFilter = kReaderFilterNone;
        m_nWantedBoard = -1;
    }
    m_nShownBoard = -1;
    m_dwShownFilter = kReaderFilterNone;
    m_bNeedRead = m_bNeedLookup = 1;
    m_bBusy = m_bLookupDone = m_bMyRowFound = m_bFailed = 0;
}

int CLeaderboardReader::IsIdle() const
{
    return m_dwWantedFilter == m_dwShownFilter && m_nWantedBoard == m_nShownBoard && !m_bBusy &&
                   !m_bNeedRead && !m_bNeedLookup
               ? 1
               : 0;
}

// The rows must be settled, since indices into a page about to be replaced mean nothing. The clip
// must also belong to the level now loaded, which the checksum decides; it is compared unsigned
// because the row holds it as a signed number.
int CLeaderboardReader::RowHasWatchableClip(int i) const
{
    const bool bSettled = m_dwWantedFilter == m_dwShownFilter && m_nWantedBoard == m_nShownBoard &&
                          !m_bBusy && !m_bNeedRead && !m_bNeedLookup;
    if (!bSettled || !m_bRowsValid || i < 0 || i >= static_cast<int>(m_dwRowCount))
        return 0;
    const TLeaderboardRow& row = m_aRows[i];
    if (row.qwClip == 0 || row.qwClip == kReaderNoClip)
        return 0;
    const CGameLevelData* pLevel = gGlobalGameManager ? gGlobalGameManager->GetCurrentLevelData() : nullptr;
    return pLevel && static_cast<std::uint32_t>(row.nLevelCRC) == pLevel->m_dwLevelCRC32 ? 1 : 0;
}

std::uint64_t CLeaderboardReader::GetRowClip(int i) const
{
    return RowHasWatchableClip(i) ? m_aRows[i].qwClip : kReaderNoClip;
}

void CLeaderboardReader::Update()
{
    // The request goes before the frame time is added, so a wait that passes its limit in this
    // frame acts in the next one. Results are polled every frame, whether or not a read was sent.
    if (m_fDelay > kSelectionDelay)
        Request();
    if (m_bNeedRead)
        m_fDelay += FrameTime();
    FetchResults();
}

// Runs before each request and each poll. Signed out, it clears the state and returns 0, which
// stops the caller; with another user it forgets the old user's entry, so that one player's rank
// is never shown for another.
int CLeaderboardReader::CheckUser()
{
    IUserManager* pUsers = GetUserManager();
    if (!pUsers || !pUsers->IsSignedIn())
    {
        m_bRowsValid = 0;
        m_nShownBoard = -1;
        m_dwShownFilter = kReaderFilterNone;
        m_bNeedRead = m_bNeedLookup = 1;
        m_bLookupDone = m_bBusy = m_bMyRowFound = m_bFailed = m_bActive = 0;
        return 0;
    }
    const std::uint64_t qwUser = pUsers->GetLocalUserId(0);
    if (qwUser != m_qwLocalUser)
    {
        m_qwLocalUser = qwUser;
        ForgetOwnEntry();
    }
    m_bActive = 1;
    return 1;
}

void CLeaderboardReader::Request()
{
    if (!CheckUser())
        return;
    const LBInfo info = GetLeaderboardInfo(m_nWantedBoard);
    const auto dwBoardId = static_cast<std::uint32_t>(info.nId);
    // Reads start only when no other read of ours is in flight.
    const bool bCanRead = !m_bBusy;
    // The lookup goes alone and returns, because only one read may be under way. The page waits
    // for a later frame, when the lookup has been answered.
    if (m_bNeedLookup && bCanRead && m_dwWantedFilter == kReaderFilterMyScore)
    {
        IssueLookup(dwBoardId);
        return;
    }
    // A page needs four things: it is wanted, the lookup is done if the own-score filter is on, no
    // read is running, and a start rank is known.
    if (!m_bNeedRead || !(m_bLookupDone || m_dwWantedFilter != kReaderFilterMyScore) || !bCanRead ||
        m_nStartRank == -1)
        return;
    IssueRead(dwBoardId);
}

void CLeaderboardReader::IssueLookup(std::uint32_t dwBoardId)
{
    IUserManager* pUsers = GetUserManager();
    m_nMyRank = m_nMyScore = -1;
    m_bBusy = 1;
    m_dwTotal = 0;
    m_bNeedLookup = m_bLookupDone = 0;
    // Event boards also ask for column 5, which is stored as the level checksum.
    const bool bDetailed = dwBoardId > static_cast<std::uint32_t>(kLastGlobalBoardId);
    pUsers->ReadStatsAroundUser(dwBoardId, ~std::uint64_t{0}, bDetailed ? 1 : 0,
                                bDetailed ? kLookupColumns : nullptr);
    // Remembered so that an answer arriving after the player has moved on can be told from one for
    // the current board.
    m_nIssuedBoard = m_nWantedBoard;
    m_dwIssuedFilter = m_dwWantedFilter;
}

void CLeaderboardReader::IssueRead(std::uint32_t dwBoardId)
{
    IUserManager* pUsers = GetUserManager();
    m_bBusy = 1;
    m_bNeedRead = 0;
    const bool bDetailed = m_nWantedBoard >= kFirstDetailedBoard;
    const std::uint32_t dwColumns = bDetailed ? static_cast<std::uint32_t>(std::size(kDetailColumns)) : 0;
    const std::uint16_t* pColumns = bDetailed ? kDetailColumns : nullptr;
    // The friends read takes neither a start rank nor a row count; the other filters read up to
    // 100 rows from the start rank.
    const int nResult = m_dwWantedFilter == kReaderFilterFriends
                            ? pUsers->ReadStatsFriends(dwBoardId, dwColumns, pColumns)
                            : pUsers->ReadStatsByRank(dwBoardId, static_cast<std::uint32_t>(m_nStartRank),
                                                      kRowsPerRead, dwColumns, pColumns);
    if (nResult == kReadStarted)
    {
        m_dwIssuedFilter = m_dwWantedFilter;
        m_nIssuedBoard = m_nWantedBoard;
        return;
    }
    // No rows is an answer, not a failure: the page is valid and empty. The busy flag falls when a
    // poll reports no results.
    if (nResult == kNothingToRead)
    {
        m_dwRowCount = 0;
        m_bRowsValid = 1;
        return;
    }
    // Any other code means that no read is under way. The wait starts over from 0, and a new
    // RequestWindow has to name the rank again.
    m_bBusy = 0;
    m_bNeedRead = 1;
    m_bLookupDone = 0;
    m_fDelay = 0.0f;
    m_nStartRank = -1;
    m_dwIssuedFilter = kReaderFilterNone;
    m_nIssuedBoard = -1;
}

// With null it writes all-ones markers and the no-clip value, so an entry stored earlier for this
// board does not remain as the player's score.
void CLeaderboardReader::StoreOwnEntry(const TLeaderboardRow* pRow) const
{
    IUserInformation* pProfile = gGlobalGameManager ? gGlobalGameManager->GetUserInfo() : nullptr;
    if (!pProfile)
        return;
    if (pRow)
        pProfile->StoreOwnBoardEntry(m_nWantedBoard, static_cast<std::uint32_t>(pRow->nRank),
                                     static_cast<std::uint32_t>(pRow->nScore),
                                     static_cast<std::uint32_t>(pRow->nLevelCRC), pRow->qwClip);
    else
        pProfile->StoreOwnBoardEntry(m_nWantedBoard, ~0u, ~0u, ~0u, kReaderNoClip);
}

void CLeaderboardReader::FetchResults()
{
    if (!CheckUser())
        return;
    IUserManager* pUsers = GetUserManager();
    TStatsReadResults* pResults = nullptr;
    std::uint32_t dwSize = 0;
    const int nResult = pUsers->GetReadStatsResults(&pResults, &dwSize);
    // Both codes end the busy state, but only a failed read raises the failure flag.
    if (nResult == kNoResults || nResult == kReadFailed)
    {
        m_bBusy = 0;
        if (nResult == kReadFailed)
            m_bFailed = 1;
        return;
    }
    // Other non-zero codes change nothing, so the busy flag stays up and the next frame polls
    // again.
    if (nResult != 0 || !pResults || pResults->dwViewCount < 1 || !pResults->pViews)
        return;
    const TStatsReadView& view = pResults->pViews[0];
    m_bFailed = 0;
    // A null row pointer counts as no rows, and rows beyond the reader's limit are dropped.
    m_dwRowCount = std::min<std::uint32_t>(view.pRows ? view.dwRowCount : 0, kReaderMaxRows);
    for (std::uint32_t r = 0; r < m_dwRowCount; ++r)
    {
        const TStatsReadRow& source = view.pRows[r];
        TLeaderboardRow& row = m_aRows[r];
        row = TLeaderboardRow{};
        std::memcpy(row.szName, source.szName, sizeof source.szName);
        // The copied name may fill its buffer, so the terminator is forced.
        row.szName[sizeof row.szName - 1] = '\0';
        row.nRank = static_cast<std::int32_t>(source.dwRank);
        // Keeps the low 32 bits of the rating.
        row.nScore = static_cast<std::int32_t>(static_cast<std::uint32_t>(source.nRating & 0xFFFFFFFF));
        row.nColumn1 = static_cast<std::int32_t>(ColumnValue(source, 1));
        row.nColumn2 = static_cast<std::int32_t>(ColumnValue(source, 2));
        row.nColumn3 = static_cast<std::int32_t>(ColumnValue(source, 3));
        row.nColumn4 = static_cast<std::int32_t>(ColumnValue(source, 4));
        row.nLevelCRC = static_cast<std::int32_t>(ColumnValue(source, 5));
        row.qwClip = static_cast<std::uint64_t>(ColumnValue(source, 32));
        row.qwUserId = source.qwUserId;
    }
    m_dwTotal = m_dwIssuedFilter == kReaderFilterFriends ? m_dwRowCount : view.dwTotalRows;

    if (!m_bLookupDone && m_nIssuedBoard == m_nWantedBoard)
    {
        // Under the own-score filter this block was the lookup itself and must not be shown as a
        // page. Under the other filters it is a page as well and goes on below.
        const bool bWasLookup = m_dwWantedFilter == kReaderFilterMyScore;
        TakeLookup();
        if (bWasLookup)
            return;
    }
    // The selection changed while the read was running. The block is recorded under the board and
    // filter it was read for, so shown differs from wanted and its rows are not offered as the
    // current page.
    if (m_nIssuedBoard != m_nWantedBoard || m_dwIssuedFilter != m_dwWantedFilter)
    {
        m_nShownBoard = m_nIssuedBoard;
        m_dwShownFilter = m_dwIssuedFilter;
        return;
    }
    m_nShownBoard = m_nWantedBoard;
    m_dwShownFilter = m_dwWantedFilter;
    m_dwShownStart = static_cast<std::uint32_t>(m_nStartRank);
    // The end lies one past the last row: start 101 with 100 rows gives 201.
    m_dwShownEnd = m_dwShownStart + m_dwRowCount;
    // Cleared by the next frame that brings no new block.
    m_bBusy = 1;
    m_fDelay = 0.0f;
    // The own entry comes from lookups alone: a World or Friends page would overwrite the player's
    // score with the -1 of a board never looked up.
    if (m_dwWantedFilter == kReaderFilterFriends)
    {
        // Counts from 1, with -1 when the player is not in the list.
        m_nMyRow = -1;
        for (std::uint32_t r = 0; r < m_dwRowCount && m_nMyRow < 0; ++r)
        {
            if (m_aRows[r].qwUserId == m_qwLocalUser)
                m_nMyRow = static_cast<std::int32_t>(r) + 1;
        }
    }
    m_bRowsValid = 1;
}

// The block answers the lookup of the player's own entry.
void CLeaderboardReader::TakeLookup()
{
    const TLeaderboardRow* pMine = nullptr;
    // An empty block stores nothing in the profile and leaves rank and score as they were.
    if (m_dwTotal != 0 && m_dwRowCount != 0)
    {
        for (std::uint32_t r = 0; r < m_dwRowCount && !pMine; ++r)
        {
            if (m_aRows[r].qwUserId == m_qwLocalUser)
                pMine = &m_aRows[r];
        }
        m_bMyRowFound = pMine ? 1 : 0;
        m_nMyRank = pMine ? pMine->nRank : -1;
        m_nMyScore = pMine ? pMine->nScore : -1;
        if (pMine)
            m_dwTotalAtLookup = m_dwTotal;
        StoreOwnEntry(pMine);
    }
    // Done even without an own row, since the page read under the own-score filter waits for this
    // flag.
    m_bLookupDone = 1;
    m_bNeedLookup = 0;
}

int CLeaderboardReader::CountPlayableEventsBefore(int n) const
{
    const LBInfo info = GetLeaderboardInfo(m_nWantedBoard);
    // Also catches an index outside the catalogue, whose fresh row has id -1.
    if (info.nId <= kLastGlobalBoardId)
        return 0;
    const CGameStage* pStage = StageOfBoard(m_nWantedBoard);
    if (!pStage || info.nEvent < 0 || info.nEvent >= pStage->m_Events.GetSize() || n < 0 ||
        n >= pStage->m_Events.GetSize())
        return 0;
    // Training events are skipped: with playable, training, playable and n = 2 the count is 1.
    int nCount = 0;
    for (int i = 0; i < n; ++i)
        nCount += IsPlayable(pStage->m_Events[i]) ? 1 : 0;
    return nCount;
}

// The way back from a position among the playable events, counted from 0, to an index in the
// stage. With playable, training, playable, n = 1 gives 2. The result is 0 both for the first
// event and when there is no match.
int CLeaderboardReader::FindNthPlayableEvent(int n) const
{
    const CGameStage* pStage = StageOfBoard(m_nWantedBoard);
    if (!pStage)
        return 0;
    int nSeen = 0;
    for (int i = 0; i < pStage->m_Events.GetSize(); ++i)
    {
        if (!IsPlayable(pStage->m_Events[i]))
            continue;
        if (nSeen == n)
            return i;
        ++nSeen;
    }
    return 0;
}
