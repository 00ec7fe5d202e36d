// The local service's leaderboards: the boards and their entries live in the store, so that every
// process on one root sees the same rows; a download's rows are kept by the process that asked.

#include "platform/steam/CallbackDispatch.h"
#include "platform/steam/LocalService.h"
#include "platform/steam/SteamCallbacks.h"

#include <algorithm>
#include <limits>

SteamAPICall_t CLocalService::NewCall(const char* kind, EOnlineFailure* pFailure)
{
    *pFailure = FailureOf(kind);
    if (!m_bLoggedOn || *pFailure == EOnlineFailure::NoCall)
        return k_uAPICallInvalid;
    return GetCallbackDispatch().NewCall();
}

SteamAPICall_t CLocalService::FindOrCreateLeaderboard(const char* pchLeaderboardName,
                                                      ELeaderboardSortMethod eLeaderboardSortMethod,
                                                      ELeaderboardDisplayType eLeaderboardDisplayType)
{
    if (!pchLeaderboardName)
        return k_uAPICallInvalid;
    EOnlineFailure failure = EOnlineFailure::None;
    const SteamAPICall_t call = NewCall("findboard", &failure);
    if (call == k_uAPICallInvalid)
        return call;
    LeaderboardFindResult_t found{};
    if (failure == EOnlineFailure::None)
    {
        if (const std::optional<TOnlineBoard> board = m_Store.FindOrCreateBoard(
                pchLeaderboardName, eLeaderboardSortMethod, eLeaderboardDisplayType))
        {
            found.m_hSteamLeaderboard = static_cast<SteamLeaderboard_t>(board->boardId);
            found.m_bLeaderboardFound = 1;
        }
    }
    Deliver(call, failure, found);
    return call;
}

const char* CLocalService::GetLeaderboardName(SteamLeaderboard_t hSteamLeaderboard)
{
    const std::optional<TOnlineBoard> board = m_Store.FindBoard(static_cast<std::int64_t>(hSteamLeaderboard));
    m_strBoardName = board ? board->name : std::string();
    return m_strBoardName.c_str();
}

int CLocalService::GetLeaderboardEntryCount(SteamLeaderboard_t hSteamLeaderboard)
{
    const std::int64_t count = m_Store.CountEntries(static_cast<std::int64_t>(hSteamLeaderboard));
    return static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<int>::max()));
}

std::vector<TBoardEntry> CLocalService::BoardRows(std::int64_t boardId, ELeaderboardDataRequest kind,
                                                  int start, int end)
{
    switch (kind)
    {
    case k_ELeaderboardDataRequestGlobal:
        return m_Store.ListEntries(boardId, start, end);
    case k_ELeaderboardDataRequestGlobalAroundUser:
        return m_Store.ListEntriesAround(boardId, m_User.accountId, std::min(start, 0), std::max(end, 0));
    case k_ELeaderboardDataRequestFriends:
        return m_Store.ListFriendEntries(boardId, m_User.accountId);
    }
    return {};
}

SteamAPICall_t CLocalService::DownloadLeaderboardEntries(SteamLeaderboard_t hSteamLeaderboard,
                                                         ELeaderboardDataRequest eLeaderboardDataRequest,
                                                         int nRangeStart, int nRangeEnd)
{
    EOnlineFailure failure = EOnlineFailure::None;
    const SteamAPICall_t call = NewCall("downloadscores", &failure);
    if (call == k_uAPICallInvalid)
        return call;
    LeaderboardScoresDownloaded_t downloaded{};
    downloaded.m_hSteamLeaderboard = hSteamLeaderboard;
    const auto boardId = static_cast<std::int64_t>(hSteamLeaderboard);
    if (failure == EOnlineFailure::None && m_Store.FindBoard(boardId))
    {
        TBoardDownload download{++m_LastBoardDownload,
                                BoardRows(boardId, eLeaderboardDataRequest, nRangeStart, nRangeEnd)};
        downloaded.m_hSteamLeaderboardEntries = download.handle;
        downloaded.m_cEntryCount = static_cast<int>(download.rows.size());
        if (m_BoardDownloads.size() == kMaxKeptDownloads)
            m_BoardDownloads.erase(m_BoardDownloads.begin());
        m_BoardDownloads.push_back(std::move(download));
    }
    Deliver(call, failure, downloaded);
    return call;
}

bool CLocalService::GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t hSteamLeaderboardEntries,
                                                  int index, LeaderboardEntry_t* pLeaderboardEntry,
                                                  int32* pDetails, int cDetailsMax)
{
    const auto download = std::find_if(m_BoardDownloads.begin(), m_BoardDownloads.end(),
                                       [hSteamLeaderboardEntries](const TBoardDownload& d)
                                       { return d.handle == hSteamLeaderboardEntries; });
    if (download == m_BoardDownloads.end() || index < 0 ||
        static_cast<std::size_t>(index) >= download->rows.size() || !pLeaderboardEntry)
        return false;
    const TBoardEntry& row = download->rows[static_cast<std::size_t>(index)];
    pLeaderboardEntry->m_steamIDUser = CSteamID::FromAccountID(row.accountId);
    pLeaderboardEntry->m_nGlobalRank = row.rank;
    pLeaderboardEntry->m_nScore = row.score;
    pLeaderboardEntry->m_cDetails = static_cast<int32>(row.details.size());
    pLeaderboardEntry->m_hUGC = row.ugc;
    if (pDetails && cDetailsMax > 0)
    {
        const std::size_t copied = std::min(row.details.size(), static_cast<std::size_t>(cDetailsMax));
        std::copy_n(row.details.begin(), copied, pDetails);
    }
    return true;
}

SteamAPICall_t
CLocalService::UploadLeaderboardScore(SteamLeaderboard_t hSteamLeaderboard,
                                      ELeaderboardUploadScoreMethod eLeaderboardUploadScoreMethod,
                                      int32 nScore, const int32* pScoreDetails, int cScoreDetailsCount)
{
    if (cScoreDetailsCount < 0 || cScoreDetailsCount > k_cLeaderboardDetailsMax ||
        (cScoreDetailsCount > 0 && !pScoreDetails))
        return k_uAPICallInvalid;
    EOnlineFailure failure = EOnlineFailure::None;
    const SteamAPICall_t call = NewCall("uploadscore", &failure);
    if (call == k_uAPICallInvalid)
        return call;
    LeaderboardScoreUploaded_t uploaded{};
    uploaded.m_hSteamLeaderboard = hSteamLeaderboard;
    uploaded.m_nScore = nScore;
    if (failure == EOnlineFailure::None)
    {
        const std::vector<std::int32_t> details(pScoreDetails, pScoreDetails + cScoreDetailsCount);
        const bool bForce = eLeaderboardUploadScoreMethod == k_ELeaderboardUploadScoreMethodForceUpdate;
        if (const std::optional<TScoreChange> change = m_Store.UploadScore(
                static_cast<std::int64_t>(hSteamLeaderboard), m_User.accountId, nScore, details, bForce))
        {
            uploaded.m_bSuccess = 1;
            uploaded.m_bScoreChanged = change->bChanged ? 1 : 0;
            uploaded.m_nGlobalRankNew = change->newRank;
            uploaded.m_nGlobalRankPrevious = change->previousRank;
        }
    }
    Deliver(call, failure, uploaded);
    return call;
}

SteamAPICall_t CLocalService::AttachLeaderboardUGC(SteamLeaderboard_t hSteamLeaderboard, UGCHandle_t hUGC)
{
    EOnlineFailure failure = EOnlineFailure::None;
    const SteamAPICall_t call = NewCall("attachugc", &failure);
    if (call == k_uAPICallInvalid)
        return call;
    LeaderboardUGCSet_t set{};
    set.m_eResult = k_EResultFail;
    set.m_hSteamLeaderboard = hSteamLeaderboard;
    if (failure == EOnlineFailure::None)
    {
        const std::optional<TSharedFile> file = m_Store.FindSharedFile(hUGC);
        if (!file)
            set.m_eResult = k_EResultFileNotFound;
        else if (file->ownerId != m_User.accountId)
            set.m_eResult = k_EResultAccessDenied;
        else if (m_Store.AttachFile(static_cast<std::int64_t>(hSteamLeaderboard), m_User.accountId, hUGC))
            set.m_eResult = k_EResultOK;
    }
    Deliver(call, failure, set);
    return call;
}
