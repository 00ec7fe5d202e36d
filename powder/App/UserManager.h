#pragma once

#include "powder/App/StatsReadResults.h"

#include <cstdint>

// The stat properties the game writes for a board (WriteStat): the score, the second and third values
// (stunts and combo; the scores of boards 2 and 3), the date, the player's country, the level CRC and
// the shared clip's handle.
inline constexpr std::uint32_t kPropertyScore = 0x20000001;
inline constexpr std::uint32_t kPropertyStunts = 0x20000002;
inline constexpr std::uint32_t kPropertyCombo = 0x20000003;
inline constexpr std::uint32_t kPropertyDate = 0x20000004;
inline constexpr std::uint32_t kPropertyCountry = 0x20000005;
inline constexpr std::uint32_t kPropertyLevelCRC = 0x20000009;
inline constexpr std::uint32_t kPropertyClip = 0x2000000b;

// The game's interface to the signed-in user and the online stats service. Every operation has a
// default that works without any service; the online services' user manager (CSteamUserManager)
// replaces what the service does. The program installs its manager at start-up (offline too); in
// headless runs none is installed and nothing is called.
class IUserManager
{
public:
    // Presence modes: idle, in the menus, watching clips, playing.
    static constexpr int kPresenceModes = 4;
    // The default reader's board has this many rows.
    static constexpr std::uint32_t kDefaultBoardRows = 360000;

    virtual ~IUserManager() = default;

    virtual void Initialize() {}
    virtual void Shutdown() {}
    // Opens a stats session for the attempt in play (1: clear what is pending first).
    virtual void BeginStatsSession(int) {}
    // Closes the open session (0 discards what it gathered).
    virtual void EndStatsSession(int) {}
    // Callbacks and transfers, once per update step.
    virtual void Update() {}
    virtual void Reserved() {}
    virtual void WriteStat(std::uint32_t, std::uint32_t, std::uint64_t) {}
    virtual void ClearPendingStats() {}
    virtual void AwardAchievement(int) {}
    virtual void ClearAllAchievements() {}
    virtual void GetAchievementCounts(std::uint32_t* pAchieved, std::uint32_t* pTotal);
    // Reads: 997 when the read started (its block comes from GetReadStatsResults), else a failure.
    virtual int ReadStatsByRank(std::uint32_t dwBoard, std::uint32_t dwStartRank, std::uint32_t dwRowCount,
                                std::uint32_t dwColumnCount, const std::uint16_t* pColumnIds);
    virtual int ReadStatsReserved(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, const void*);
    virtual int ReadStatsFriends(std::uint32_t dwBoard, std::uint32_t dwColumnCount,
                                 const std::uint16_t* pColumnIds);
    virtual int ReadStatsAroundUser(std::uint32_t dwBoard, std::uint64_t qwUser, std::uint32_t dwColumnCount,
                                    const std::uint16_t* pColumnIds);
    // 0 with the block and its size; 997 while the read runs; 12 when nothing was asked or a pointer
    // is null.
    virtual int GetReadStatsResults(TStatsReadResults** ppResults, std::uint32_t* pSize);
    // Stores a mode below kPresenceModes; others are ignored.
    virtual void SetPresenceMode(int nMode);
    virtual std::uint64_t GetLocalUserId(int) { return 1234; }
    virtual void SetUserPresence(int, int, int) {}
    virtual int IsStatsSessionOpen() const { return 0; }
    virtual int IsSignedIn() const { return 1; }

    // The service's overlay covers the game (refreshed by Update).
    virtual int IsOverlayActive() const { return m_bServiceOverlayActive; }
    int GetPresenceMode() const { return m_nPresenceMode; }
    // The local user's display name; empty until a service names the user.
    const char* GetUserName() const { return m_pszUserName ? m_pszUserName : ""; }

protected:
    const char* m_pszUserName = nullptr;
    int m_nPresenceMode = 0;
    int m_bServiceOverlayActive = 0;

private:
    // The default reader fakes a board without any service: a read arms a delay; the results
    // come once the game's clock has run it down.
    int StartDefaultRead(std::uint32_t dwBoard, std::uint32_t dwStartRank, std::uint32_t dwRowCount,
                         std::uint32_t dwColumnCount, const std::uint16_t* pColumnIds, float fDelay);
    int m_bAroundUser = 0;
    std::uint32_t m_dwStartRank = 0;
    std::uint32_t m_dwRowCount = 0;
    std::uint32_t m_dwColumnCount = 0;
    std::uint32_t m_dwBoard = 0;
    int m_bReadAsked = 0;
    float m_fReadDelay = 0.0f;
    std::uint16_t m_awColumnIds[8] = {};
    CStatsReadBlock m_Block;
};

// Installs the manager (owned by the installer); null removes it. Returns the previous one.
IUserManager* SetUserManager(IUserManager* pManager);
IUserManager* GetUserManager();
// At the game's exit: shuts the installed manager down and forgets it (the installer deletes it).
void DestroyUserManager();
