#pragma once

#include "platform/steam/CallbackDispatch.h"
#include "platform/steam/LocalServiceConfig.h"
#include "platform/steam/OnlineStore.h"
#include "platform/steam/SteamInterfaces.h"

#include <string>
#include <utility>
#include <vector>

// The running local service: one object behind every interface while SteamAPI_Init holds. Results
// of asynchronous calls go through the callback dispatch with the configured latency; injected
// failures come from the configuration, by call kind.
class CLocalService final : public ISteamClient,
                            public ISteamUser,
                            public ISteamFriends,
                            public ISteamUtils,
                            public ISteamUserStats,
                            public ISteamRemoteStorage
{
public:
    static constexpr AppId_t kAppId = 1;
    static constexpr std::size_t kMaxAchievementName = 127;
    static constexpr std::size_t kMaxPresenceKey = 64;
    static constexpr std::size_t kMaxPresenceValue = 256;

    // Opens the store and logs the configured user on (made when missing); false with a reason.
    bool Start(const TLocalServiceConfig& config, std::string& error);
    COnlineStore& GetStore() { return m_Store; }
    const TOnlineUser& GetUser() const { return m_User; }
    const TLocalServiceConfig& GetConfig() const { return m_Config; }
    // Passes a warning to the installed hook, or keeps it until one is installed.
    void Warn(const std::string& text);
    void SetFailure(const std::string& kind, EOnlineFailure mode) { m_Config.failures[kind] = mode; }
    // GameOverlayActivated_t after the latency.
    void ReportOverlay(bool bActive);

    // ISteamClient
    void SetWarningMessageHook(SteamAPIWarningMessageHook_t pFunction) override;
    // ISteamUser
    bool BLoggedOn() override { return m_bLoggedOn; }
    CSteamID GetSteamID() override { return CSteamID::FromAccountID(m_User.accountId); }
    // ISteamFriends
    const char* GetPersonaName() override { return m_User.name.c_str(); }
    const char* GetFriendPersonaName(CSteamID steamIDFriend) override;
    int GetFriendCount(int iFriendFlags) override;
    CSteamID GetFriendByIndex(int iFriend, int iFriendFlags) override;
    bool SetRichPresence(const char* pchKey, const char* pchValue) override;
    const char* GetFriendRichPresence(CSteamID steamIDFriend, const char* pchKey) override;
    void ActivateGameOverlay(const char* pchDialog) override;
    // ISteamUtils
    const char* GetIPCountry() override { return m_User.country.c_str(); }
    AppId_t GetAppID() override { return kAppId; }
    // ISteamUserStats
    bool RequestCurrentStats() override;
    SteamAPICall_t RequestUserStats(CSteamID steamIDUser) override;
    bool SetAchievement(const char* pchName) override;
    bool ClearAchievement(const char* pchName) override;
    bool GetAchievement(const char* pchName, bool* pbAchieved) override;
    bool GetUserAchievement(CSteamID steamIDUser, const char* pchName, bool* pbAchieved) override;
    bool StoreStats() override;
    SteamAPICall_t FindOrCreateLeaderboard(const char* pchLeaderboardName,
                                           ELeaderboardSortMethod eLeaderboardSortMethod,
                                           ELeaderboardDisplayType eLeaderboardDisplayType) override;
    const char* GetLeaderboardName(SteamLeaderboard_t hSteamLeaderboard) override;
    int GetLeaderboardEntryCount(SteamLeaderboard_t hSteamLeaderboard) override;
    SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t hSteamLeaderboard,
                                              ELeaderboardDataRequest eLeaderboardDataRequest,
                                              int nRangeStart, int nRangeEnd) override;
    bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t hSteamLeaderboardEntries, int index,
                                       LeaderboardEntry_t* pLeaderboardEntry, int32* pDetails,
                                       int cDetailsMax) override;
    SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t hSteamLeaderboard,
                                          ELeaderboardUploadScoreMethod eLeaderboardUploadScoreMethod,
                                          int32 nScore, const int32* pScoreDetails,
                                          int cScoreDetailsCount) override;
    SteamAPICall_t AttachLeaderboardUGC(SteamLeaderboard_t hSteamLeaderboard, UGCHandle_t hUGC) override;
    // ISteamRemoteStorage
    bool FileWrite(const char* pchFile, const void* pvData, int32 cubData) override;
    int32 FileRead(const char* pchFile, void* pvData, int32 cubDataToRead) override;
    bool FileExists(const char* pchFile) override;
    int32 GetFileSize(const char* pchFile) override;
    bool FileDelete(const char* pchFile) override;
    int32 GetFileCount() override;
    const char* GetFileNameAndSize(int iFile, int32* pnFileSizeInBytes) override;
    bool FileWriteAfterRenames(const char* pchFile, const void* pvData, int32 cubData,
                               const Rename_t* pRenames, int nRenames) override;
    SteamAPICall_t FileShare(const char* pchFile) override;
    SteamAPICall_t UGCDownload(UGCHandle_t hContent, uint32 unPriority) override;
    int32 UGCRead(UGCHandle_t hContent, void* pvData, int32 cubDataToRead, uint32 cOffset,
                  EUGCReadAction eAction) override;
    bool GetUGCDetails(UGCHandle_t hContent, AppId_t* pnAppID, char** ppchName, int32* pnFileSizeInBytes,
                       CSteamID* pSteamIDOwner) override;
    SteamAPICall_t DeletePublishedFile(PublishedFileId_t unPublishedFileId) override;

private:
    EOnlineFailure FailureOf(const char* kind) const;
    bool IsValidAchievementName(const char* pchName) const;
    bool ChangeAchievement(const char* pchName, bool bAchieved);
    // The account of an id this service knows; 0 for any other.
    std::uint32_t KnownAccount(CSteamID steamID);
    // A new call for a request of `kind`: k_uAPICallInvalid when the user is logged off or the kind
    // fails with NoCall; *pFailure says how the rest of the call fails.
    SteamAPICall_t NewCall(const char* kind, EOnlineFailure* pFailure);
    template <class P> void Deliver(SteamAPICall_t call, EOnlineFailure failure, const P& result);
    std::vector<TBoardEntry> BoardRows(std::int64_t boardId, ELeaderboardDataRequest kind, int start,
                                       int end);

    // Finished board downloads, kept until kMaxKeptDownloads newer ones came.
    static constexpr std::size_t kMaxKeptDownloads = 16;
    struct TBoardDownload
    {
        SteamLeaderboardEntries_t handle;
        std::vector<TBoardEntry> rows;
    };
    std::vector<TBoardDownload> m_BoardDownloads;
    SteamLeaderboardEntries_t m_LastBoardDownload = 0;
    // Downloaded shared files until read to the end or closed.
    struct TFileDownload
    {
        TSharedFile file;
        std::vector<unsigned char> bytes;
        std::string name;
    };
    std::vector<TFileDownload> m_FileDownloads;
    TFileDownload* FindFileDownload(UGCHandle_t hContent);

    TLocalServiceConfig m_Config;
    COnlineStore m_Store;
    TOnlineUser m_User;
    bool m_bLoggedOn = false;
    // Unlocks and locks not stored yet, in the order they were made.
    std::vector<std::pair<std::string, bool>> m_PendingAchievements;
    SteamAPIWarningMessageHook_t m_pWarningHook = nullptr;
    std::vector<std::string> m_Warnings;
    // The texts handed out by name queries stay valid until the next query of their kind.
    std::string m_strFriendName;
    std::string m_strPresence;
    std::string m_strFileName;
    std::string m_strBoardName;
};

// The running service; null when none runs.
CLocalService* GetLocalService();

// A call that failed changed nothing: its result is the failing one the caller made.
template <class P> void CLocalService::Deliver(SteamAPICall_t call, EOnlineFailure failure, const P& result)
{
    if (failure == EOnlineFailure::NeverDelivered)
        return;
    GetCallbackDispatch().QueueCallResult(call, result, failure == EOnlineFailure::IOFailure,
                                          m_Config.nLatency);
}
