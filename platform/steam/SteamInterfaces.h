#pragma once

// The service's interfaces, reached through their accessors once SteamAPI_Init succeeded (null
// before and after). Each call that needs a logged-on user fails while the user is logged off.

#include "platform/steam/SteamTypes.h"

class ISteamClient
{
public:
    virtual void SetWarningMessageHook(SteamAPIWarningMessageHook_t pFunction) = 0;

protected:
    ~ISteamClient() = default;
};

class ISteamUser
{
public:
    virtual bool BLoggedOn() = 0;
    // The user's id, also while logged off.
    virtual CSteamID GetSteamID() = 0;

protected:
    ~ISteamUser() = default;
};

enum EFriendFlags : int
{
    k_EFriendFlagNone = 0x00,
    k_EFriendFlagImmediate = 0x04,
};

class ISteamFriends
{
public:
    virtual const char* GetPersonaName() = 0;
    // The name of any known user; "[unknown]" for an id the service does not know. The text stays
    // valid until the next call.
    virtual const char* GetFriendPersonaName(CSteamID steamIDFriend) = 0;
    virtual int GetFriendCount(int iFriendFlags) = 0;
    virtual CSteamID GetFriendByIndex(int iFriend, int iFriendFlags) = 0;
    // False when the key or value is too long or the user is logged off; an empty value removes
    // the key.
    virtual bool SetRichPresence(const char* pchKey, const char* pchValue) = 0;
    // "" when the user has no such key.
    virtual const char* GetFriendRichPresence(CSteamID steamIDFriend, const char* pchKey) = 0;
    // Opens the overlay on a page ("Friends", "Achievements", ...): GameOverlayActivated_t reports
    // it open, then closed again (the local service has no overlay to show).
    virtual void ActivateGameOverlay(const char* pchDialog) = 0;

protected:
    ~ISteamFriends() = default;
};

class ISteamUtils
{
public:
    // The user's two-letter country code.
    virtual const char* GetIPCountry() = 0;
    virtual AppId_t GetAppID() = 0;

protected:
    ~ISteamUtils() = default;
};

class ISteamUserStats
{
public:
    // Asks for the logged-on user's stats: UserStatsReceived_t follows.
    virtual bool RequestCurrentStats() = 0;
    // Asks for another user's: a call whose result is UserStatsReceived_t.
    virtual SteamAPICall_t RequestUserStats(CSteamID steamIDUser) = 0;
    // Unlocks or locks an achievement of the logged-on user; stored by the next StoreStats. False for
    // an empty or too long name, or a user logged off.
    virtual bool SetAchievement(const char* pchName) = 0;
    virtual bool ClearAchievement(const char* pchName) = 0;
    // True with *pbAchieved set when the name is a valid one (changes not stored yet included).
    virtual bool GetAchievement(const char* pchName, bool* pbAchieved) = 0;
    virtual bool GetUserAchievement(CSteamID steamIDUser, const char* pchName, bool* pbAchieved) = 0;
    // Stores the changes made since the last store in one transaction: UserStatsStored_t follows.
    virtual bool StoreStats() = 0;

    // Leaderboards. A board is found by name without regard to case, made when missing
    // (LeaderboardFindResult_t). Names up to k_cchLeaderboardNameMax - 1 bytes.
    virtual SteamAPICall_t FindOrCreateLeaderboard(const char* pchLeaderboardName,
                                                   ELeaderboardSortMethod eLeaderboardSortMethod,
                                                   ELeaderboardDisplayType eLeaderboardDisplayType) = 0;
    // "" for a handle not found by this process.
    virtual const char* GetLeaderboardName(SteamLeaderboard_t hSteamLeaderboard) = 0;
    virtual int GetLeaderboardEntryCount(SteamLeaderboard_t hSteamLeaderboard) = 0;
    // The rows asked for, in rank order (LeaderboardScoresDownloaded_t); equal scores rank the
    // earlier one first.
    virtual SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t hSteamLeaderboard,
                                                      ELeaderboardDataRequest eLeaderboardDataRequest,
                                                      int nRangeStart, int nRangeEnd) = 0;
    // Row `index` of a finished download with up to cDetailsMax of its details; false past the end
    // or for a download not known.
    virtual bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t hSteamLeaderboardEntries, int index,
                                               LeaderboardEntry_t* pLeaderboardEntry, int32* pDetails,
                                               int cDetailsMax) = 0;
    // The user's score with its details (LeaderboardScoreUploaded_t): kept best leaves a better or
    // equal entry as it was; a changed score drops the clip attached to the old one.
    virtual SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t hSteamLeaderboard,
                                                  ELeaderboardUploadScoreMethod eLeaderboardUploadScoreMethod,
                                                  int32 nScore, const int32* pScoreDetails,
                                                  int cScoreDetailsCount) = 0;
    // Attaches a shared file to the user's entry (LeaderboardUGCSet_t).
    virtual SteamAPICall_t AttachLeaderboardUGC(SteamLeaderboard_t hSteamLeaderboard, UGCHandle_t hUGC) = 0;

protected:
    ~ISteamUserStats() = default;
};

class ISteamRemoteStorage
{
public:
    // A cloud file of the logged-on user, replaced whole and crash-safe: the bytes are on the disk
    // before the file changes. False when the name is not valid or the write fails; nothing changes.
    virtual bool FileWrite(const char* pchFile, const void* pvData, int32 cubData) = 0;
    // Up to cubDataToRead bytes of the file; the count read (0 when the file cannot be read).
    virtual int32 FileRead(const char* pchFile, void* pvData, int32 cubDataToRead) = 0;
    virtual bool FileExists(const char* pchFile) = 0;
    // The file's size; 0 when it does not exist.
    virtual int32 GetFileSize(const char* pchFile) = 0;
    virtual bool FileDelete(const char* pchFile) = 0;
    virtual int32 GetFileCount() = 0;
    // Name and size of file [iFile] in name order; "" past the end.
    virtual const char* GetFileNameAndSize(int iFile, int32* pnFileSizeInBytes) = 0;

    // The local service's own call, for files kept in generations: renames the listed cloud files
    // in order, then writes pchFile as FileWrite does; every change of the call happens or none.
    struct Rename_t
    {
        const char* m_pchFrom;
        const char* m_pchTo;
    };
    virtual bool FileWriteAfterRenames(const char* pchFile, const void* pvData, int32 cubData,
                                       const Rename_t* pRenames, int nRenames) = 0;

    // Shared files. FileShare shares a copy of the user's cloud file as it is now
    // (RemoteStorageFileShareResult_t); later changes of the cloud file do not reach it.
    virtual SteamAPICall_t FileShare(const char* pchFile) = 0;
    // Fetches a shared file of any user (RemoteStorageDownloadUGCResult_t); its bytes are then read
    // with UGCRead.
    virtual SteamAPICall_t UGCDownload(UGCHandle_t hContent, uint32 unPriority) = 0;
    // Up to cubDataToRead bytes of a downloaded file from cOffset; the count read, 0 for a handle not
    // downloaded.
    virtual int32 UGCRead(UGCHandle_t hContent, void* pvData, int32 cubDataToRead, uint32 cOffset,
                          EUGCReadAction eAction) = 0;
    // What a finished download was: false for a handle not downloaded.
    virtual bool GetUGCDetails(UGCHandle_t hContent, AppId_t* pnAppID, char** ppchName,
                               int32* pnFileSizeInBytes, CSteamID* pSteamIDOwner) = 0;
    // Stops sharing a file of the user (the shared handle serves as its id here):
    // RemoteStorageDeletePublishedFileResult_t.
    virtual SteamAPICall_t DeletePublishedFile(PublishedFileId_t unPublishedFileId) = 0;

protected:
    ~ISteamRemoteStorage() = default;
};

ISteamClient* SteamClient();
ISteamUser* SteamUser();
ISteamFriends* SteamFriends();
ISteamUtils* SteamUtils();
ISteamUserStats* SteamUserStats();
ISteamRemoteStorage* SteamRemoteStorage();
