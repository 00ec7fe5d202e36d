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

// FindOrCreateLeaderboard's result: the board's handle when it was found (or made).
struct LeaderboardFindResult_t
{
    enum
    {
        k_iCallback = k_iSteamUserStatsCallbacks + 4
    };
    SteamLeaderboard_t m_hSteamLeaderboard;
    uint8 m_bLeaderboardFound;
};

// DownloadLeaderboardEntries' result: the rows are read with GetDownloadedLeaderboardEntry.
struct LeaderboardScoresDownloaded_t
{
    enum
    {
        k_iCallback = k_iSteamUserStatsCallbacks + 5
    };
    SteamLeaderboard_t m_hSteamLeaderboard;
    SteamLeaderboardEntries_t m_hSteamLeaderboardEntries;
    int m_cEntryCount;
};

// UploadLeaderboardScore's result.
struct LeaderboardScoreUploaded_t
{
    enum
    {
        k_iCallback = k_iSteamUserStatsCallbacks + 6
    };
    uint8 m_bSuccess;
    SteamLeaderboard_t m_hSteamLeaderboard;
    int32 m_nScore;
    uint8 m_bScoreChanged;
    int m_nGlobalRankNew;
    int m_nGlobalRankPrevious;
};

// AttachLeaderboardUGC's result.
struct LeaderboardUGCSet_t
{
    enum
    {
        k_iCallback = k_iSteamUserStatsCallbacks + 11
    };
    EResult m_eResult;
    SteamLeaderboard_t m_hSteamLeaderboard;
};

// FileShare's result: the shared file's handle.
struct RemoteStorageFileShareResult_t
{
    enum
    {
        k_iCallback = k_iClientRemoteStorageCallbacks + 7
    };
    EResult m_eResult;
    UGCHandle_t m_hFile;
    char m_rgchFilename[260];
};

// DeletePublishedFile's result.
struct RemoteStorageDeletePublishedFileResult_t
{
    enum
    {
        k_iCallback = k_iClientRemoteStorageCallbacks + 11
    };
    EResult m_eResult;
    PublishedFileId_t m_nPublishedFileId;
};

// UGCDownload's result: the bytes are read with UGCRead.
struct RemoteStorageDownloadUGCResult_t
{
    enum
    {
        k_iCallback = k_iClientRemoteStorageCallbacks + 17
    };
    EResult m_eResult;
    UGCHandle_t m_hFile;
    AppId_t m_nAppID;
    int32 m_nSizeInBytes;
    char m_pchFileName[260];
    uint64 m_ulSteamIDOwner;
};
