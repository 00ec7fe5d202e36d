#pragma once

#include "powder/App/UserManager.h"

#include <cstdint>
#include <vector>

// A stat written for a board: the property's id and its value.
struct TSteamProperty
{
    std::uint32_t dwPropertyId = 0;
    std::uint32_t dwReserved = 0;
    std::uint64_t qwValue = 0;
};

// The stats written for one board since its last flush.
struct TSteamStatView
{
    std::vector<TSteamProperty> properties;
    std::uint32_t dwBoard = 0;
};

// How a stat property reaches a board entry's details and a read's columns: row j is detail slot j.
struct TLeaderboardPropertyMapping
{
    // -1: none.
    std::int64_t nPropertyId;
    // 0xFFFF: none.
    std::uint16_t wColumnId;
};
extern const TLeaderboardPropertyMapping gLeaderboardPropertyMap[8];

// The user manager over the online service: the service's start and stop, the per-step pump that
// also follows the overlay and the logged-on user, achievements by number, and the rich presence.
// The program installs one at start-up, also when the service is offline (every call then fails
// quietly and the defaults of the interface answer the rest).
class CSteamUserManager : public IUserManager
{
public:
    // Until the service names the user.
    static constexpr char kDefaultUserName[] = "SteamUser";
    // Persona names are kept to this many bytes (cut on a character boundary).
    static constexpr int kUserNameBytes = 15;

    CSteamUserManager();

    void Initialize() override;
    void Shutdown() override;
    // Pumps the message boxes and the service, then refreshes the overlay flag, the logged-on flag,
    // the user's id and, when the id changed, the user's name.
    void Update() override;
    // Ignored for a number above 23 or one without a name; failures are logged.
    void AwardAchievement(int nAchievement) override;
    void ClearAllAchievements() override;
    void GetAchievementCounts(std::uint32_t* pAchieved, std::uint32_t* pTotal) override;
    std::uint64_t GetLocalUserId(int) override { return m_qwLocalUserId; }
    // "Idle", "In the Menus", "Watching Drobble TV", "Having a blast" as the "status" key; a larger
    // mode counts as the last.
    void SetUserPresence(int nMode, int, int) override;
    int IsStatsSessionOpen() const override { return m_bStatsSessionOpen; }
    int IsSignedIn() const override { return m_bLoggedOn; }

    // --- Stats (UserManagerSteamStats.cpp)
    void BeginStatsSession(int bClearPending) override;
    void EndStatsSession(int bKeepPending) override;
    void WriteStat(std::uint32_t dwBoard, std::uint32_t dwPropertyId, std::uint64_t qwValue) override;
    void ClearPendingStats() override;
    // Reads wait at most kLongestReadWait for an earlier download (pumping the service), then fail.
    int ReadStatsByRank(std::uint32_t dwBoard, std::uint32_t dwStartRank, std::uint32_t dwRowCount,
                        std::uint32_t dwColumnCount, const std::uint16_t* pColumnIds) override;
    int ReadStatsReserved(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, const void*) override;
    int ReadStatsFriends(std::uint32_t dwBoard, std::uint32_t dwColumnCount,
                         const std::uint16_t* pColumnIds) override;
    int ReadStatsAroundUser(std::uint32_t dwBoard, std::uint64_t qwUser, std::uint32_t dwColumnCount,
                            const std::uint16_t* pColumnIds) override;
    int GetReadStatsResults(TStatsReadResults** ppResults, std::uint32_t* pSize) override;
    const std::vector<TSteamStatView>& GetPendingViews() const { return m_PendingViews; }
    std::uint32_t GetPendingPropertyCount() const { return m_dwPendingProperties; }

    static constexpr int kLongestReadWaitMs = 250;

protected:
    int m_bStatsSessionOpen = 0;

private:
    // Uploads every view that holds properties; a view whose board cannot take it now stays pending
    // (tried again by the next updates) while the others go.
    void FlushStats();
    int StartRead(std::uint32_t dwBoard, int nKind, int nStart, int nEnd);

    std::vector<TSteamStatView> m_PendingViews;
    std::uint32_t m_dwPendingProperties = 0;
    bool m_bFlushLeftViews = false;
    // Updates until views left by a flush are tried again (about a second).
    static constexpr int kUpdatesBetweenFlushRetries = 60;
    int m_nUpdatesToFlushRetry = 0;
    CStatsReadBlock m_ReadBlock;

    std::uint64_t m_qwLocalUserId = 0;
    int m_bLoggedOn = 0;
};
