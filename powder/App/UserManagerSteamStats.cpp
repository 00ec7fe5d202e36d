// The user manager's stats over the client's leaderboards: stats written per board during a
// session and flushed as board uploads, and reads handed out as a stats-results block.

#include "powder/App/UserManagerSteam.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "powder/Online/OnlineResults.h"
#include "powder/Online/SteamFunctions.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

// The row index is the detail slot, so the order of rows is part of the format of uploaded
// entries: the date sits in row 2 and travels in details[2], but is handed to readers as column 4.
// Reordering rows would misread entries already on the boards.
const TLeaderboardPropertyMapping gLeaderboardPropertyMap[8] = {
    {kPropertyStunts, 1},   {kPropertyCombo, 2}, {kPropertyDate, 4}, {kPropertyCountry, 3},
    {kPropertyLevelCRC, 5}, {-1, 0xFFFF},        {-1, 0xFFFF},       {kPropertyClip, 32},
};

namespace
{

constexpr std::uint8_t kColumnTypeInt64 = 2;
// These agree with Steamworks' ELeaderboardDataRequest: global 0, global around user 1, friends 2.
constexpr int kDownloadByRank = 0;
constexpr int kDownloadAroundUser = 1;
constexpr int kDownloadFriends = 2;
constexpr int kFriendsRows = 100;
constexpr int kClipDetail = 7;

// Boards 2 and 3 take their score from their own property, which also fills a detail.
bool IsScoreOfBoard(std::uint32_t dwBoard, std::uint32_t dwPropertyId)
{
    return (dwBoard == 2 && dwPropertyId == kPropertyStunts) ||
           (dwBoard == 3 && dwPropertyId == kPropertyCombo);
}

int DetailSlotOf(std::uint32_t dwPropertyId)
{
    // The ids are compared as 64-bit values, so the -1 of an unused row cannot match any 32-bit
    // property, not even 0xFFFFFFFF, which widens to 4294967295.
    for (int j = 0; j < 8; ++j)
        if (gLeaderboardPropertyMap[j].nPropertyId == static_cast<std::int64_t>(dwPropertyId))
            return j;
    return -1;
}

} // namespace

void CSteamUserManager::BeginStatsSession(int bClearPending)
{
    // Without the clear, stats left from an earlier failed flush stay pending and go out with this
    // session's.
    if (bClearPending)
        ClearPendingStats();
    m_bStatsSessionOpen = 1;
}

void CSteamUserManager::EndStatsSession(int bKeepPending)
{
    if (!m_bStatsSessionOpen)
        return;
    if (!bKeepPending)
        ClearPendingStats();
    // After a discard nothing is pending and the flush returns at once. Views whose upload fails
    // stay pending after the session closes, and Update takes up the retries from there.
    FlushStats();
    m_bStatsSessionOpen = 0;
}

// Keeps one view per board and one value per property: writing a property again replaces its
// value. The session flag is not consulted, so a stat written outside a session simply waits for
// the next flush.
void CSteamUserManager::WriteStat(std::uint32_t dwBoard, std::uint32_t dwPropertyId, std::uint64_t qwValue)
{
    auto view = std::find_if(m_PendingViews.begin(), m_PendingViews.end(),
                             [dwBoard](const TSteamStatView& v) { return v.dwBoard == dwBoard; });
    if (view == m_PendingViews.end())
    {
        m_PendingViews.push_back(TSteamStatView{{}, dwBoard});
        // push_back may move the views and invalidate the iterator, so it is taken afresh.
        view = std::prev(m_PendingViews.end());
        view->properties.reserve(16);
    }
    auto property =
        std::find_if(view->properties.begin(), view->properties.end(),
                     [dwPropertyId](const TSteamProperty& p) { return p.dwPropertyId == dwPropertyId; });
    if (property != view->properties.end())
    {
        property->qwValue = qwValue;
        return;
    }
    view->properties.push_back(TSteamProperty{dwPropertyId, 0, qwValue});
    // Counts new properties only, since an overwrite adds nothing to upload. FlushStats relies on
    // this count being zero exactly when there is nothing to send.
    ++m_dwPendingProperties;
}

void CSteamUserManager::ClearPendingStats()
{
    // Empties the views but keeps them, so a board written again reuses its view and the storage
    // of its properties.
    for (TSteamStatView& view : m_PendingViews)
        view.properties.clear();
    m_dwPendingProperties = 0;
    m_bFlushLeftViews = false;
}

// Turns each board's properties into one upload of a score, eight details and a clip handle, then
// recounts what could not be sent. With views of 5 and 3 properties where only the second fails, 3
// stay pending and the retry countdown is armed.
void CSteamUserManager::FlushStats()
{
    m_bFlushLeftViews = false;
    if (m_dwPendingProperties == 0)
        return;
    std::uint32_t dwLeft = 0;
    for (TSteamStatView& view : m_PendingViews)
    {
        if (view.properties.empty())
            continue;
        std::int32_t nScore = -1;
        std::uint64_t qwClip = k_UGCHandleInvalid;
        // Slot 0 starts at -1 and the others at 0, so a missing stunts value is uploaded as -1
        // while a missing date or country is uploaded as 0.
        std::int32_t details[8] = {-1, 0, 0, 0, 0, 0, 0, 0};
        DEBUG_LOG_AT("Writing %d props for leaderboard %d", static_cast<int>(view.properties.size()),
                     static_cast<int>(view.dwBoard));
        for (const TSteamProperty& property : view.properties)
        {
            const int slot = DetailSlotOf(property.dwPropertyId);
            // There is no continue in this branch: on board 2 the stunts value becomes the score
            // and is also stored in details[0]. A plain score or a clip has no detail of its own
            // and skips the slot step.
            if (IsScoreOfBoard(view.dwBoard, property.dwPropertyId))
                nScore = static_cast<std::int32_t>(property.qwValue);
            else if (property.dwPropertyId == kPropertyScore)
            {
                nScore = static_cast<std::int32_t>(property.qwValue);
                continue;
            }
            else if (property.dwPropertyId == kPropertyClip)
            {
                // The handle is 64 bits wide and would not fit a 32-bit detail, so it is passed to
                // the upload separately.
                qwClip = property.qwValue;
                continue;
            }
            // An unmapped property is only logged; it does not stop the board's upload and is
            // cleared with the rest once that succeeds.
            if (slot < 0 || slot == kClipDetail)
                DEBUG_LOG_AT("Mapping for property %d not found!", static_cast<int>(property.dwPropertyId));
            else
                details[slot] = static_cast<std::int32_t>(static_cast<std::uint32_t>(property.qwValue));
        }
        if (SteamUploadLeaderboard(view.dwBoard, nScore, details, 8, qwClip))
        {
            view.properties.clear();
            continue;
        }
        // The others still go: this board's stats wait for a later try.
        DEBUG_LOG_AT("Failed to upload leaderboard %d!", static_cast<int>(view.dwBoard));
        dwLeft += static_cast<std::uint32_t>(view.properties.size());
    }
    m_dwPendingProperties = dwLeft;
    m_bFlushLeftViews = dwLeft != 0;
    m_nUpdatesToFlushRetry = kUpdatesBetweenFlushRetries;
}

// A lost download result would otherwise hold the read forever: the wait is bounded.
int CSteamUserManager::StartRead(std::uint32_t dwBoard, int nKind, int nStart, int nEnd)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongestReadWaitMs);
    // While logged on, a zero from SteamIsSignedIn is treated here as an earlier download still
    // running. When logged off the loop is skipped and the download call decides the outcome.
    while (!SteamIsSignedIn() && SteamIsLoggedOn())
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            DEBUG_LOG_AT("Leaderboard read: the previous download did not end within %d ms",
                         kLongestReadWaitMs);
            return kOnlineFailed;
        }
        // The pump is what lets the earlier download finish during this blocking wait. Each pass
        // is a full Update, so it also moves the flush retry countdown.
        Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return SteamDownloadLeaderboard(dwBoard, nKind, nStart, nEnd) ? kOnlinePending : kOnlineFailed;
}

// The column arguments are unused in this class's reads: the results carry one column for each of
// the eight map rows, whatever was asked.
int CSteamUserManager::ReadStatsByRank(std::uint32_t dwBoard, std::uint32_t dwStartRank,
                                       std::uint32_t dwRowCount, std::uint32_t, const std::uint16_t*)
{
    return StartRead(dwBoard, kDownloadByRank, static_cast<int>(dwStartRank),
                     static_cast<int>(dwStartRank + dwRowCount));
}

int CSteamUserManager::ReadStatsReserved(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                         const void*)
{
    return kOnlineFailed;
}

int CSteamUserManager::ReadStatsFriends(std::uint32_t dwBoard, std::uint32_t, const std::uint16_t*)
{
    return StartRead(dwBoard, kDownloadFriends, 0, kFriendsRows);
}

// The user id is ignored, and the range passed is 0 to 0.
int CSteamUserManager::ReadStatsAroundUser(std::uint32_t dwBoard, std::uint64_t, std::uint32_t,
                                           const std::uint16_t*)
{
    return StartRead(dwBoard, kDownloadAroundUser, 0, 0);
}

int CSteamUserManager::GetReadStatsResults(TStatsReadResults** ppResults, std::uint32_t* pSize)
{
    // This comes before the pointer check, so a caller passing null still gets kOnlinePending
    // while a download runs.
    if (!SteamIsSignedIn())
        return kOnlinePending;
    if (!ppResults || !pSize)
        return kOnlineNothingToReturn;
    const TLeaderboardDownload* download = SteamTakeLeaderboardDownload();
    if (!download)
        return kOnlineNothingToReturn;
    // Must precede the cast below, where a negative count would become a huge vector size.
    if (download->m_nRows < 0)
        return kOnlineFailed;
    // Sized once and never grown, because the rows keep pointers into these strings until Build
    // has run.
    std::vector<std::string> names(static_cast<std::size_t>(download->m_nRows));
    std::vector<TStatsRowValues> rows(names.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const TLeaderboardDownloadRow& entry = download->m_Rows[i];
        const char* pszName = SteamGetFriendName(entry.m_Entry.m_steamIDUser.ConvertToUint64());
        names[i] = pszName ? pszName : kDefaultUserName;
        TStatsRowValues& row = rows[i];
        row.qwUserId = entry.m_Entry.m_steamIDUser.ConvertToUint64();
        row.dwRank = static_cast<std::uint32_t>(entry.m_Entry.m_nGlobalRank);
        row.nRating = entry.m_Entry.m_nScore;
        row.pszName = names[i].c_str();
        // Columns follow the map's order, and the unused rows 5 and 6 are included with column id
        // 0xFFFF, so each row has eight columns. Row 7 takes the entry's clip handle in place of
        // its detail, with a handle of 0 reported as k_UGCHandleInvalid.
        for (int j = 0; j < 8; ++j)
        {
            const std::uint64_t hUGC = entry.m_Entry.m_hUGC;
            const std::int64_t value = gLeaderboardPropertyMap[j].nPropertyId == kPropertyClip
                                           ? static_cast<std::int64_t>(hUGC != 0 ? hUGC : k_UGCHandleInvalid)
                                           : entry.m_nDetails[j];
            row.columns.push_back(
                TStatsReadColumn{gLeaderboardPropertyMap[j].wColumnId, kColumnTypeInt64, value});
        }
        DEBUG_LOG_AT("ViewID: %d, User: %s, Score: %u, UGC 0x%08X%08X, CRC 0x%08X",
                     static_cast<int>(download->m_dwLeaderboardID), row.pszName,
                     static_cast<unsigned>(entry.m_Entry.m_nScore),
                     static_cast<unsigned>(entry.m_Entry.m_hUGC >> 32),
                     static_cast<unsigned>(entry.m_Entry.m_hUGC), static_cast<unsigned>(entry.m_nDetails[4]));
    }
    TStatsReadResults* results =
        m_ReadBlock.Build(download->m_dwLeaderboardID, download->m_dwTotal, rows, pSize);
    if (!results)
        return kOnlineFailed;
    *ppResults = results;
    return kOnlineDone;
}
