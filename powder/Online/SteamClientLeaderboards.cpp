// The client's leaderboards: a record per catalogue board, resolved on the service by name, scores
// and clips uploaded from the records, and one download block. Failed finds, uploads and attaches
// stay pending and are tried again after a wait that grows with each failure in a row.

#include "powder/Online/SteamClient.h"

#include "coreengine/Diagnostics/DebugLog.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <strings.h>

namespace
{

// The first delay must be above 0: a delay of 0 in a record means that no failure is being waited
// out, and doubling it would stay 0.
constexpr std::int64_t kFirstRetryDelayMs = 1000;
constexpr std::int64_t kLongestRetryDelayMs = 60000;

// Starts from a blank record, so the service handle, the pending work and the retry delay fall
// back to their defaults. The copy takes the full size of the target array, so the entry's name
// must be readable for that many bytes; the last byte is then made the terminator, which cuts a
// name that fills the array by one character.
void FillFromCatalogue(TSteamLeaderboard& board, const TLeaderboardCatalogueEntry& entry)
{
    board = TSteamLeaderboard{};
    board.m_dwLeaderboardID = entry.dwId;
    std::memcpy(board.m_szName, entry.szName, sizeof board.m_szName);
    board.m_szName[sizeof board.m_szName - 1] = '\0';
}

// Null stands for three cases alike: the service does not run, the user is logged off, or there is
// no stats interface.
ISteamUserStats* StatsWhenSignedOn(int bInitialized)
{
    ISteamUser* user = bInitialized ? SteamUser() : nullptr;
    return user && user->BLoggedOn() ? SteamUserStats() : nullptr;
}

} // namespace

// The steady clock does not jump when the system time is changed, so a wait is neither cut short
// nor stretched by it.
std::int64_t CSteamClient::NowMs() const
{
    if (m_RetryClock)
        return m_RetryClock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Doubles the wait with each failure in a row: 1000, 2000, 4000, 8000, 16000 and 32000 ms, then
// 64000 is cut to 60000 and stays there. A success sets the delay back to 0, and the next failure
// starts at 1000 again.
void CSteamClient::RetryLater(TSteamLeaderboard& board)
{
    board.m_nRetryDelayMs = board.m_nRetryDelayMs == 0
                                ? kFirstRetryDelayMs
                                : std::min(board.m_nRetryDelayMs * 2, kLongestRetryDelayMs);
    board.m_nRetryAtMs = NowMs() + board.m_nRetryDelayMs;
}

// With a delay of 0 the stored time is stale and is not looked at.
bool CSteamClient::IsDue(const TSteamLeaderboard& board) const
{
    return board.m_nRetryDelayMs == 0 || NowMs() >= board.m_nRetryAtMs;
}

// Refills the records that exist, each from the catalogue board of the same index, which drops
// their handles and pending work. It adds none: that is left to GrowLeaderboards.
void CSteamClient::InitLeaderboards()
{
    const ILeaderboardCatalogue* pCatalogue = GetLeaderboardCatalogue();
    const int nCount = pCatalogue ? pCatalogue->GetBoardCount() : 0;
    for (std::size_t i = 0; i < m_Leaderboards.size() && static_cast<int>(i) < nCount; ++i)
        FillFromCatalogue(m_Leaderboards[i], pCatalogue->GetBoard(static_cast<int>(i)));
}

// The pointer goes into the vector, so it holds only until records are added or cleared. Do not
// keep it across UpdateLeaderboards.
TSteamLeaderboard* CSteamClient::FindLeaderboard(std::uint32_t dwLeaderboardID)
{
    for (TSteamLeaderboard& board : m_Leaderboards)
        if (board.m_dwLeaderboardID == dwLeaderboardID)
            return &board;
    DEBUG_LOG_AT("!Invalid dwLeaderboardID %d", static_cast<int>(dwLeaderboardID));
    return nullptr;
}

int CSteamClient::UploadLeaderboard(std::uint32_t dwLeaderboardID, std::int32_t nScore,
                                    const std::int32_t* pDetails, int nDetails, UGCHandle_t hClip)
{
    if (!m_bInitialized || !IsLoggedOn())
        return 0;
    TSteamLeaderboard* board = FindLeaderboard(dwLeaderboardID);
    if (!board)
        return 0;
    DEBUG_LOG_AT("Writing leaderboard '%s'", board->m_szName);
    if (nScore != -1)
        board->m_nPendingScore = nScore;
    // A null array gives no details, and details beyond the record's kDetails are dropped.
    const int nKept = pDetails ? std::min(nDetails, TSteamLeaderboard::kDetails) : 0;
    for (int i = 0; i < nKept; ++i)
        if (pDetails[i] != -1)
            board->m_nDetails[i] = pDetails[i];
    // Written after the loop, so the clip wins over whatever the caller passed as details 6 and 7.
    // A clip of 0x0000000100000002 gives 1 and 2; all ones gives -1 and -1.
    board->m_nDetails[6] = static_cast<std::int32_t>(static_cast<std::uint32_t>(hClip >> 32));
    board->m_nDetails[7] = static_cast<std::int32_t>(static_cast<std::uint32_t>(hClip));
    board->m_hPendingUGC = hClip;
    // New work is not held back by the failures of the old.
    board->m_nRetryDelayMs = 0;
    // Starts the work at once if the slots are free, otherwise a later pump picks it up. The
    // record must not be used after this line, since growing the vector may move it.
    UpdateLeaderboards();
    return 1;
}

// Appends from the first catalogue index without a record, so record i keeps mirroring board i. A
// catalogue that got shorter removes nothing.
void CSteamClient::GrowLeaderboards()
{
    const ILeaderboardCatalogue* pCatalogue = GetLeaderboardCatalogue();
    const int nCount = pCatalogue ? pCatalogue->GetBoardCount() : 0;
    for (int i = static_cast<int>(m_Leaderboards.size()); i < nCount; ++i)
    {
        TSteamLeaderboard board;
        FillFromCatalogue(board, pCatalogue->GetBoard(i));
        m_Leaderboards.push_back(board);
    }
}

// The caller has checked that the user is signed on, that the find slot is idle and that the board
// is unresolved and due. A refused call leaves the board unresolved with a longer wait, and the
// slot free for another board.
bool CSteamClient::StartFind(TSteamLeaderboard& board, bool bPriority)
{
    if (bPriority)
        DEBUG_LOG_AT("PRIORITY!!! Finding or creating leaderboard '%s'", board.m_szName);
    else
        DEBUG_LOG_AT("Finding or creating leaderboard '%s'", board.m_szName);
    const SteamAPICall_t call = SteamUserStats()->FindOrCreateLeaderboard(
        board.m_szName, k_ELeaderboardSortMethodDescending, k_ELeaderboardDisplayTypeNumeric);
    if (call == k_uAPICallInvalid)
    {
        RetryLater(board);
        return false;
    }
    // The mark keeps later passes from finding this board again, and it is how ResetFindsInFlight
    // recognises it when the answer is a failure.
    board.m_hSteamLeaderboard = TSteamLeaderboard::kFinding;
    m_FindResult.Set(call, this, &CSteamClient::OnFindLeaderboard);
    return true;
}

// The boards a download asked for go first, the latest asked first.
void CSteamClient::StartPriorityFind()
{
    // Goes on until a find has started or the queue is empty. With 3, 7 and 5 queued, 5 is tried
    // first; if it still waits out a failure, it leaves the queue all the same and 7 is next. A
    // download asked for again puts 5 back.
    while (!m_FindResult.IsActive() && !m_PriorityLeaderboards.empty())
    {
        const std::uint32_t id = m_PriorityLeaderboards.back();
        m_PriorityLeaderboards.pop_back();
        TSteamLeaderboard* board = FindLeaderboard(id);
        if (board && board->m_hSteamLeaderboard == TSteamLeaderboard::kUnresolved && IsDue(*board) &&
            StartFind(*board, true))
            return;
    }
}

// One pass over the records puts at most one find and one upload or attach in flight, because each
// start fills the slot that the next record tests. The records are walked in catalogue order, so
// an earlier board with work goes first.
void CSteamClient::UpdateLeaderboards()
{
    if (!StatsWhenSignedOn(m_bInitialized))
        return;
    GrowLeaderboards();
    StartPriorityFind();
    for (TSteamLeaderboard& board : m_Leaderboards)
    {
        if (!m_FindResult.IsActive() && board.m_hSteamLeaderboard == TSteamLeaderboard::kUnresolved)
        {
            if (IsDue(board))
                StartFind(board, false);
            // A find that has just started is answered by a later callback, so this board has
            // nothing more to do in this pass.
            continue;
        }
        if (!board.IsResolved() || m_UploadResult.IsActive() || m_AttachResult.IsActive() || !IsDue(board))
            continue;
        // The score goes before the clip. A record with both sends its score now; the clip follows
        // in a later pass, once the upload's result has come in and freed the slot.
        if (board.m_nPendingScore != -1)
            UploadLeaderboard(board);
        else if (board.HasPendingUGC())
            AttachClip(board);
    }
}

void CSteamClient::UploadLeaderboard(TSteamLeaderboard& board)
{
    ISteamUserStats* stats = StatsWhenSignedOn(m_bInitialized);
    if (!stats)
        return;
    // Keep-best would leave the old entry in place under a lower score, and the clip would then be
    // attached to an entry it does not show. With a best of 500 and a new 300 that has a clip, the
    // entry is forced to 300; without a clip it stays at 500.
    ELeaderboardUploadScoreMethod method = k_ELeaderboardUploadScoreMethodKeepBest;
    if (board.HasPendingUGC())
    {
        DEBUG_LOG_AT("Uploading leaderboard '%s' - FORCING DUE TO ATTACHMENT", board.m_szName);
        method = k_ELeaderboardUploadScoreMethodForceUpdate;
    }
    else
        DEBUG_LOG_AT("Uploading leaderboard '%s'", board.m_szName);
    const SteamAPICall_t call =
        stats->UploadLeaderboardScore(board.m_hSteamLeaderboard, method, board.m_nPendingScore,
                                      board.m_nDetails, TSteamLeaderboard::kDetails);
    // Nothing has been taken out of the record yet, so the score simply waits for the next try.
    if (call == k_uAPICallInvalid)
    {
        RetryLater(board);
        return;
    }
    // The score moves from the record to the members of the call in flight. The -1 left behind
    // lets OnUploadScore tell whether a newer score came in meanwhile.
    m_dwUploadingBoard = board.m_dwLeaderboardID;
    m_nUploadingScore = board.m_nPendingScore;
    board.m_nPendingScore = -1;
    m_UploadResult.Set(call, this, &CSteamClient::OnUploadScore);
}

void CSteamClient::AttachClip(TSteamLeaderboard& board)
{
    DEBUG_LOG_AT("'%s': Attaching UGC %llu", board.m_szName,
                 static_cast<unsigned long long>(board.m_hPendingUGC));
    const SteamAPICall_t call =
        SteamUserStats()->AttachLeaderboardUGC(board.m_hSteamLeaderboard, board.m_hPendingUGC);
    if (call == k_uAPICallInvalid)
    {
        RetryLater(board);
        return;
    }
    // Shares m_dwUploadingBoard with the score upload, which works because UpdateLeaderboards
    // starts neither while the other is in flight.
    m_dwUploadingBoard = board.m_dwLeaderboardID;
    m_hAttachingUGC = board.m_hPendingUGC;
    board.m_hPendingUGC = 0;
    m_AttachResult.Set(call, this, &CSteamClient::OnAttachUGC);
}

// A failed find does not say which board it was for, so the board is recognised by its kFinding
// mark. Without the reset it would keep that mark and not be tried again.
void CSteamClient::ResetFindsInFlight()
{
    for (TSteamLeaderboard& board : m_Leaderboards)
        if (board.m_hSteamLeaderboard == TSteamLeaderboard::kFinding)
        {
            board.m_hSteamLeaderboard = TSteamLeaderboard::kUnresolved;
            RetryLater(board);
        }
}

void CSteamClient::OnFindLeaderboard(LeaderboardFindResult_t* pResult, bool bIOFailure)
{
    ISteamUserStats* stats = m_bInitialized ? SteamUserStats() : nullptr;
    if (bIOFailure || !stats)
    {
        ResetFindsInFlight();
        IO_FAILED();
        return;
    }
    // The result may be read only after the I/O failure has been ruled out above.
    if (!pResult->m_bLeaderboardFound)
    {
        ResetFindsInFlight();
        DEBUG_LOG_AT("Steam could not find LB");
        return;
    }
    const char* pszName = stats->GetLeaderboardName(pResult->m_hSteamLeaderboard);
    DEBUG_LOG_AT("Found leaderboard '%s'", pszName);
    // The answer brings a service handle but not the catalogue's id, so the record is matched by
    // the board's name, whatever its case.
    for (TSteamLeaderboard& board : m_Leaderboards)
        if (strcasecmp(board.m_szName, pszName) == 0)
        {
            board.m_hSteamLeaderboard = pResult->m_hSteamLeaderboard;
            // A wait left from earlier failures would otherwise hold back the score or clip that
            // needed this board.
            board.m_nRetryDelayMs = 0;
            return;
        }
    DEBUG_LOG_AT("Leaderboard '%s' not found!", pszName);
    // The name fits no record, so the board that was asked for is still marked as being found and
    // has to be released.
    ResetFindsInFlight();
}

void CSteamClient::OnUploadScore(LeaderboardScoreUploaded_t* pResult, bool bIOFailure)
{
    // May be null, since the records can have changed while the call was out; each use below tests
    // it.
    TSteamLeaderboard* board = FindLeaderboard(m_dwUploadingBoard);
    const std::int32_t nScore = m_nUploadingScore;
    m_nUploadingScore = -1;
    if (!bIOFailure && pResult->m_bSuccess)
    {
        DEBUG_LOG_AT("Successfully uploaded score!");
        if (board)
            board->m_nRetryDelayMs = 0;
        return;
    }
    IO_FAILED();
    // The score waits for the next try unless a newer one came meanwhile.
    if (board && board->m_nPendingScore == -1)
        board->m_nPendingScore = nScore;
    // The wait applies to the whole record: a newer score that came in during the failed call is
    // held back by it too.
    if (board)
        RetryLater(*board);
}

// Mirrors OnUploadScore for the clip. The score has been dealt with by its own call, so a failure
// here repeats the attach alone.
void CSteamClient::OnAttachUGC(LeaderboardUGCSet_t* pResult, bool bIOFailure)
{
    TSteamLeaderboard* board = FindLeaderboard(m_dwUploadingBoard);
    const UGCHandle_t hClip = m_hAttachingUGC;
    m_hAttachingUGC = 0;
    if (!bIOFailure && pResult->m_eResult == k_EResultOK)
    {
        DEBUG_LOG_AT("Successfully attached UGC");
        if (board)
            board->m_nRetryDelayMs = 0;
        return;
    }
    DEBUG_LOG_AT("Attach ERROR! failing");
    IO_FAILED();
    // A clip replaced or cancelled meanwhile is not brought back.
    if (board && board->m_hPendingUGC == 0)
        board->m_hPendingUGC = hClip;
    if (board)
        RetryLater(*board);
}

int CSteamClient::IsSignedIn()
{
    return m_bInitialized && !m_DownloadResult.IsActive() && IsLoggedOn() ? 1 : 0;
}

// Hands out the client's own block, not a copy: its rows stay valid until the next
// DownloadLeaderboard clears it. A failed download is taken the same way and shows -1 rows.
TLeaderboardDownload* CSteamClient::TakeLeaderboardDownload()
{
    if (!m_bInitialized || !m_bDownloadReady)
        return nullptr;
    m_bDownloadReady = false;
    return &m_LeaderboardDownload;
}

int CSteamClient::DownloadLeaderboard(std::uint32_t dwLeaderboardID, int nKind, int nStart, int nEnd)
{
    ISteamUserStats* stats = StatsWhenSignedOn(m_bInitialized);
    if (!stats || m_DownloadResult.IsActive())
        return 0;
    TSteamLeaderboard* board = FindLeaderboard(dwLeaderboardID);
    if (!board || !board->IsResolved())
    {
        DEBUG_LOG_AT("Invalid LB %d, moving up to top of the line!", static_cast<int>(dwLeaderboardID));
        // Callers repeat the request until the board is resolved, so an id already waiting is not
        // queued a second time.
        if (std::find(m_PriorityLeaderboards.begin(), m_PriorityLeaderboards.end(), dwLeaderboardID) ==
            m_PriorityLeaderboards.end())
            m_PriorityLeaderboards.push_back(dwLeaderboardID);
        return 0;
    }
    // From here the previous download is gone, even if the service refuses the new request below.
    m_bDownloadReady = false;
    m_LeaderboardDownload = TLeaderboardDownload{};
    m_LeaderboardDownload.m_dwLeaderboardID = dwLeaderboardID;
    m_LeaderboardDownload.m_dwTotal =
        static_cast<std::uint32_t>(stats->GetLeaderboardEntryCount(board->m_hSteamLeaderboard));
    DEBUG_LOG_AT("Downloading leaderboard '%s' (%d - %d) / (%d)", board->m_szName, nStart, nEnd,
                 static_cast<int>(m_LeaderboardDownload.m_dwTotal));
    // The kind is cast unchecked, so it must be a value of ELeaderboardDataRequest.
    const SteamAPICall_t call = stats->DownloadLeaderboardEntries(
        board->m_hSteamLeaderboard, static_cast<ELeaderboardDataRequest>(nKind), nStart, nEnd);
    if (call == k_uAPICallInvalid)
        return 0;
    m_DownloadResult.Set(call, this, &CSteamClient::OnDownloadScore);
    return 1;
}

void CSteamClient::OnDownloadScore(LeaderboardScoresDownloaded_t* pResult, bool bIOFailure)
{
    // Set for failures as well, so that the caller waiting for the block gets an answer: -1 rows
    // for an error, 0 for a range without entries.
    m_bDownloadReady = true;
    ISteamUserStats* stats = m_bInitialized ? SteamUserStats() : nullptr;
    if (bIOFailure || !stats)
    {
        DEBUG_LOG_AT("Leaderboard download error! failing");
        m_LeaderboardDownload.m_nRows = -1;
        IO_FAILED();
        return;
    }
    DEBUG_LOG_AT("Downloaded %d entries", pResult->m_cEntryCount);
    // Keeps the loop inside the fixed row array: entries beyond kMaxRows are dropped and a
    // negative count becomes 0.
    const int nRows = std::clamp(pResult->m_cEntryCount, 0, TLeaderboardDownload::kMaxRows);
    m_LeaderboardDownload.m_nRows = nRows;
    // The count taken at the start may lag behind: with a count of 0 and 5 rows received, the
    // total becomes 5.
    m_LeaderboardDownload.m_dwTotal =
        std::max(m_LeaderboardDownload.m_dwTotal, static_cast<std::uint32_t>(nRows));
    for (int i = 0; i < nRows; ++i)
    {
        TLeaderboardDownloadRow& row = m_LeaderboardDownload.m_Rows[i];
        stats->GetDownloadedLeaderboardEntry(pResult->m_hSteamLeaderboardEntries, i, &row.m_Entry,
                                             row.m_nDetails, TSteamLeaderboard::kDetails);
        // On upload these two carry the halves of the clip's handle. They are blanked for the
        // reader, who finds the clip in m_Entry.m_hUGC.
        row.m_nDetails[6] = -1;
        row.m_nDetails[7] = -1;
        if (row.m_Entry.m_hUGC != 0 && row.m_Entry.m_hUGC != k_UGCHandleInvalid)
            DEBUG_LOG_AT("LB has UGC %llu", static_cast<unsigned long long>(row.m_Entry.m_hUGC));
    }
}
