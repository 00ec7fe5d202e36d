#pragma once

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

private:
    EOnlineFailure FailureOf(const char* kind) const;
    bool IsValidAchievementName(const char* pchName) const;
    bool ChangeAchievement(const char* pchName, bool bAchieved);
    // The account of an id this service knows; 0 for any other.
    std::uint32_t KnownAccount(CSteamID steamID);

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
};

// The running service; null when none runs.
CLocalService* GetLocalService();
