#pragma once

// The online service's base types, with the names and values of the client API the game was written
// against: fixed-width integers, account ids, asynchronous call handles and result codes.

#include <cstdint>

using uint8 = std::uint8_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;

// An asynchronous call in flight; its result arrives through a call result (CCallResult).
using SteamAPICall_t = uint64;
inline constexpr SteamAPICall_t k_uAPICallInvalid = 0;
using AppId_t = uint32;

// Result codes of the calls and callbacks.
enum EResult : int
{
    k_EResultOK = 1,
    k_EResultFail = 2,
    k_EResultNoConnection = 3,
    k_EResultInvalidParam = 8,
    k_EResultFileNotFound = 9,
    k_EResultBusy = 10,
    k_EResultAccessDenied = 15,
    k_EResultTimeout = 16,
    k_EResultNotLoggedOn = 21,
    k_EResultLimitExceeded = 25,
};

// A 64-bit account id: an individual account of the public universe, its 32-bit account number in
// the low half.
class CSteamID
{
public:
    static constexpr uint64 kIndividualPublicBase = 0x0110000100000000ull;

    CSteamID() = default;
    explicit CSteamID(uint64 ulSteamID) : m_ulSteamID(ulSteamID) {}
    uint64 ConvertToUint64() const { return m_ulSteamID; }
    uint32 GetAccountID() const { return static_cast<uint32>(m_ulSteamID); }
    bool IsValid() const { return m_ulSteamID != 0; }
    bool operator==(const CSteamID&) const = default;

    static CSteamID FromAccountID(uint32 accountId) { return CSteamID(kIndividualPublicBase | accountId); }

private:
    uint64 m_ulSteamID = 0;
};

// A leaderboard of the service (never 0) and one download of its rows.
using SteamLeaderboard_t = uint64;
using SteamLeaderboardEntries_t = uint64;
// A shared file: its handle is never 0 or all ones.
using UGCHandle_t = uint64;
using PublishedFileId_t = uint64;
inline constexpr UGCHandle_t k_UGCHandleInvalid = 0xFFFFFFFFFFFFFFFFull;
inline constexpr int k_cchLeaderboardNameMax = 128;
inline constexpr int k_cLeaderboardDetailsMax = 64;

enum ELeaderboardSortMethod : int
{
    k_ELeaderboardSortMethodNone = 0,
    k_ELeaderboardSortMethodAscending = 1,
    k_ELeaderboardSortMethodDescending = 2,
};

enum ELeaderboardDisplayType : int
{
    k_ELeaderboardDisplayTypeNone = 0,
    k_ELeaderboardDisplayTypeNumeric = 1,
    k_ELeaderboardDisplayTypeTimeSeconds = 2,
    k_ELeaderboardDisplayTypeTimeMilliSeconds = 3,
};

enum ELeaderboardUploadScoreMethod : int
{
    k_ELeaderboardUploadScoreMethodNone = 0,
    k_ELeaderboardUploadScoreMethodKeepBest = 1,
    k_ELeaderboardUploadScoreMethodForceUpdate = 2,
};

// Which rows a download asks for: global ranks [start, end] (from 1); ranks around the user's
// (start <= 0 <= end, relative); the user and the user's friends (start and end unused).
enum ELeaderboardDataRequest : int
{
    k_ELeaderboardDataRequestGlobal = 0,
    k_ELeaderboardDataRequestGlobalAroundUser = 1,
    k_ELeaderboardDataRequestFriends = 2,
};

// What UGCRead does with the downloaded bytes after reading.
enum EUGCReadAction : int
{
    // Kept until the last byte was read.
    k_EUGCRead_ContinueReadingUntilFinished = 0,
    k_EUGCRead_ContinueReading = 1,
    k_EUGCRead_Close = 2,
};

// First callback numbers of the interfaces (a callback's number is its base plus its own offset).
inline constexpr int k_iSteamUserCallbacks = 100;
inline constexpr int k_iSteamFriendsCallbacks = 300;
inline constexpr int k_iSteamUserStatsCallbacks = 1100;
inline constexpr int k_iClientRemoteStorageCallbacks = 1300;

// One row of a leaderboard download.
struct LeaderboardEntry_t
{
    CSteamID m_steamIDUser;
    int32 m_nGlobalRank;
    int32 m_nScore;
    int32 m_cDetails;
    UGCHandle_t m_hUGC;
};

// The warning hook a client may install (ISteamClient::SetWarningMessageHook).
using SteamAPIWarningMessageHook_t = void (*)(int nSeverity, const char* pchDebugText);
