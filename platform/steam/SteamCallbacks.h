#pragma once

// The callbacks and call results the service delivers, each with its number (k_iCallback). They
// arrive only inside SteamAPI_RunCallbacks.

#include "platform/steam/SteamTypes.h"

// The overlay opened (1) or closed (0).
struct GameOverlayActivated_t
{
    enum
    {
        k_iCallback = k_iSteamFriendsCallbacks + 31
    };
    uint8 m_bActive;
};

// The stats and achievements of a user were read (RequestCurrentStats, RequestUserStats).
struct UserStatsReceived_t
{
    enum
    {
        k_iCallback = k_iSteamUserStatsCallbacks + 1
    };
    uint64 m_nGameID;
    EResult m_eResult;
    CSteamID m_steamIDUser;
};

// StoreStats finished.
struct UserStatsStored_t
{
    enum
    {
        k_iCallback = k_iSteamUserStatsCallbacks + 2
    };
    uint64 m_nGameID;
    EResult m_eResult;
};

// An achievement was stored as unlocked.
struct UserAchievementStored_t
{
    enum
    {
        k_iCallback = k_iSteamUserStatsCallbacks + 3
    };
    uint64 m_nGameID;
    bool m_bGroupAchievement;
    char m_rgchAchievementName[128];
    uint32 m_nCurProgress;
    uint32 m_nMaxProgress;
};
