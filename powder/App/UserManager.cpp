/*
 * Keeps the pointer to the installed user manager and supplies the interface's defaults, among
 * them a made-up leaderboard that needs no online service. Reads by rank, of friends and around
 * the user go through StartDefaultRead, which stores the request and arms a delay. The caller then
 * polls GetReadStatsResults, which runs the delay down and at last builds the rows into m_Block.
 * Only one request is held, so a new read replaces an unfinished one.
 */
#include "powder/App/UserManager.h"
#include "coreengine/Diagnostics/AbsentHook.h"

#include "powder/App/GameManager.h"
#include "powder/Online/OnlineResults.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

IUserManager* gUserManager = nullptr;

constexpr float kRankReadDelay = 1.5f;
constexpr float kFriendsReadDelay = 0.5f;
constexpr float kAroundUserReadDelay = 0.72f;
constexpr std::uint32_t kFriendsRows = 101;
constexpr std::uint32_t kAroundUserRank = 3;
constexpr std::int64_t kFakeRatingBase = 15000000;
constexpr std::uint8_t kColumnTypeInt64 = 2;
constexpr int kMaxDefaultColumns = 8;

} // namespace

void IUserManager::GetAchievementCounts(std::uint32_t* pAchieved, std::uint32_t* pTotal)
{
    if (pAchieved)
        *pAchieved = 0;
    if (pTotal)
        *pTotal = 0;
}

void IUserManager::SetPresenceMode(int nMode)
{
    if (nMode >= 0 && nMode < kPresenceModes)
        m_nPresenceMode = nMode;
}

int IUserManager::StartDefaultRead(std::uint32_t dwBoard, std::uint32_t dwStartRank, std::uint32_t dwRowCount,
                                   std::uint32_t dwColumnCount, const std::uint16_t* pColumnIds, float fDelay)
{
    m_dwBoard = dwBoard;
    m_dwStartRank = std::clamp<std::uint32_t>(dwStartRank, 1, kDefaultBoardRows);
    // Cuts the rows at the board's end: start 359999 with 10 rows asked gives min(10, 360001 -
    // 359999) = 2. The start is clamped first, so the subtraction cannot wrap.
    m_dwRowCount = std::min(dwRowCount, kDefaultBoardRows + 1 - m_dwStartRank);
    // Columns past the eighth are dropped, because m_awColumnIds holds eight ids; the two sizes
    // must change together.
    m_dwColumnCount = std::min<std::uint32_t>(dwColumnCount, kMaxDefaultColumns);
    for (std::uint32_t c = 0; c < m_dwColumnCount; ++c)
        m_awColumnIds[c] = pColumnIds ? pColumnIds[c] : static_cast<std::uint16_t>(c);
    m_fReadDelay = fDelay;
    m_bReadAsked = 1;
    return kOnlinePending;
}

int IUserManager::ReadStatsByRank(std::uint32_t dwBoard, std::uint32_t dwStartRank, std::uint32_t dwRowCount,
                                  std::uint32_t dwColumnCount, const std::uint16_t* pColumnIds)
{
    m_bAroundUser = 0;
    return StartDefaultRead(dwBoard, dwStartRank, dwRowCount, dwColumnCount, pColumnIds, kRankReadDelay);
}

int IUserManager::ReadStatsReserved(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, const void*)
{
    return kOnlinePending;
}

int IUserManager::ReadStatsFriends(std::uint32_t dwBoard, std::uint32_t dwColumnCount,
                                   const std::uint16_t* pColumnIds)
{
    m_bAroundUser = 0;
    return StartDefaultRead(dwBoard, 1, kFriendsRows, dwColumnCount, pColumnIds, kFriendsReadDelay);
}

int IUserManager::ReadStatsAroundUser(std::uint32_t dwBoard, std::uint64_t, std::uint32_t dwColumnCount,
                                      const std::uint16_t* pColumnIds)
{
    m_bAroundUser = 1;
    return StartDefaultRead(dwBoard, kAroundUserRank, 1, dwColumnCount, pColumnIds, kAroundUserReadDelay);
}

int IUserManager::GetReadStatsResults(TStatsReadResults** ppResults, std::uint32_t* pSize)
{
    if (!m_bReadAsked || !ppResults || !pSize)
        return kOnlineNothingToReturn;
    // The delay falls by one frame step per call, so it lasts its nominal time only if the caller
    // polls once a frame. Without a game manager the constant step is used.
    m_fReadDelay -= gGlobalGameManager ? gGlobalGameManager->m_fFrameStep : kGameFrameStep;
    if (m_fReadDelay > 0.0f)
        return kOnlinePending;
    // Both vectors get their full size up front: each row points into names, and growing that
    // vector later could move the strings before Build reads them.
    std::vector<std::string> names(m_dwRowCount);
    std::vector<TStatsRowValues> rows(m_dwRowCount);
    for (std::uint32_t i = 0; i < m_dwRowCount; ++i)
    {
        const std::uint32_t rank = m_bAroundUser ? kAroundUserRank : m_dwStartRank + i;
        char name[16];
        std::snprintf(name, sizeof name, "US_%u", static_cast<unsigned>(rank));
        names[i] = name;
        TStatsRowValues& row = rows[i];
        row.qwUserId = rank;
        row.dwRank = rank;
        // Rank 3 is rated 15000000 + 2 * 3 = 15000006, and its columns hold 10, 20, 30 and so on
        // in the order asked.
        row.nRating = kFakeRatingBase + 2 * static_cast<std::int64_t>(rank);
        row.pszName = names[i].c_str();
        for (std::uint32_t c = 0; c < m_dwColumnCount; ++c)
            row.columns.push_back(TStatsReadColumn{m_awColumnIds[c], kColumnTypeInt64,
                                                   10 * (static_cast<std::int64_t>(c) + 1)});
    }
    // The request ends here even if Build then fails, so another result needs a new read.
    m_bReadAsked = 0;
    TStatsReadResults* results = m_Block.Build(m_dwBoard, kDefaultBoardRows, rows, pSize);
    if (!results)
        return kOnlineFailed;
    *ppResults = results;
    return kOnlineDone;
}

IUserManager* SetUserManager(IUserManager* pManager)
{
    IUserManager* previous = gUserManager;
    gUserManager = pManager;
    return previous;
}

IUserManager* GetUserManager()
{
    return InstalledOrReported(gUserManager, "IUserManager");
}

void DestroyUserManager()
{
    // Shutdown runs while the pointer is still set, so code it reaches can still get the manager.
    if (gUserManager)
        gUserManager->Shutdown();
    gUserManager = nullptr;
}
