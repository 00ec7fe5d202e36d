#pragma once

#include "platform/steam/SteamAPI.h"

#include <cstddef>
#include <cstdint>

class CMemoryStream;

// The game's one wrapper around the online service (gSteamClient, built before main and torn down
// after it): it starts and stops the service, pumps its callbacks once per game update, follows the
// overlay, sets and clears achievements, reads and writes cloud files and answers the small queries.
// The rest of the game reaches it through the flat Steam* functions (SteamFunctions.h). Main thread.
class CSteamClient
{
public:
    // Cloud files are read up to this size.
    static constexpr std::int32_t kMaxCloudFileSize = 16 * 1024 * 1024;

    CSteamClient();
    ~CSteamClient();
    CSteamClient(const CSteamClient&) = delete;
    CSteamClient& operator=(const CSteamClient&) = delete;

    // 1 once the service runs; 0 when it does not start (the game then runs without it).
    int Initialize();
    // 1 when it ran and was stopped, else 0.
    int Destroy();
    // The pump: 1, or 0 when the service does not run.
    int Update();
    int IsInitialized() const { return m_bInitialized; }
    int IsOverlayActive() const { return m_bOverlayActive; }

    int AwardAchievement(const char* pszName);
    int ClearAchievement(const char* pszName);
    // 1 when the achievement is unlocked.
    int GetAchievement(const char* pszName);

    // The whole file into the stream (position 0); 0 when it is missing, empty, above 16 MB or cannot
    // be read.
    int ReadCloudFile(const char* pszName, CMemoryStream* pStream);
    // The stream's bytes as the file, replaced whole; 0 for an empty stream or a failed write.
    int WriteCloudFile(const char* pszName, CMemoryStream* pStream);
    // The same after renaming other cloud files in order, all or nothing.
    int WriteCloudFileAfterRenames(const char* pszName, CMemoryStream* pStream,
                                   const ISteamRemoteStorage::Rename_t* pRenames, int nRenames);

    // The logged-on flag; the user's id into *pId (zeroed first) even while logged off.
    int GetLocalUser(std::uint64_t* pId);
    int IsLoggedOn();
    // Null when the service does not run.
    const char* GetFriendName(std::uint64_t id);
    // "!!" when the service does not run.
    const char* GetIPCountry();
    int SetRichPresence(const char* pszKey, const char* pszValue);
    void ShowAchievementsOverlay();

    // Every call result that fails for want of the service logs through this one.
    void IO_FAILED();

private:
    int StoreAchievement(const char* pszName, bool bUnlock);
    void OnGameOverlayActivated(GameOverlayActivated_t* pActivated);

    CCallback<CSteamClient, GameOverlayActivated_t> m_OverlayCallback;
    int m_bInitialized = 0;
    int m_bOverlayActive = 0;
};

extern CSteamClient gSteamClient;
