#pragma once

#include "platform/steam/SteamAPI.h"
#include "powder/Online/SteamLeaderboardTypes.h"
#include "powder/Online/SteamUGCTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <vector>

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

    // --- Leaderboards: one record per board of the catalogue, one find, one upload (or attach) and
    // one download in flight at a time.
    // The catalogue the records mirror (not owned; null: none). The game installs it from its loader
    // thread while the main thread's updates read it.
    void SetLeaderboardCatalogue(const ILeaderboardCatalogue* pCatalogue)
    {
        m_pCatalogue.store(pCatalogue, std::memory_order_release);
    }
    const ILeaderboardCatalogue* GetLeaderboardCatalogue() const
    {
        return m_pCatalogue.load(std::memory_order_acquire);
    }
    void InitLeaderboards();
    TSteamLeaderboard* FindLeaderboard(std::uint32_t dwLeaderboardID);
    // Keeps the score (-1: none) and the details other than -1 for upload, and the clip (all ones:
    // none, which cancels one waiting), whose halves become details 6 and 7. 1, or 0 when logged off
    // or the board has no record.
    int UploadLeaderboard(std::uint32_t dwLeaderboardID, std::int32_t nScore, const std::int32_t* pDetails,
                          int nDetails, UGCHandle_t hClip);
    // Starts a download of rows (ELeaderboardDataRequest kind and range): 1 started, 0 not now (a
    // board not found yet is found first; the caller asks again).
    int DownloadLeaderboard(std::uint32_t dwLeaderboardID, int nKind, int nStart, int nEnd);
    void UpdateLeaderboards();
    // 1 when the service runs, the download slot is idle and the user is logged on.
    int IsSignedIn();
    // The finished download, once; null before it finished and after it was taken.
    TLeaderboardDownload* TakeLeaderboardDownload();
    const std::vector<TSteamLeaderboard>& GetLeaderboards() const { return m_Leaderboards; }
    bool IsUploadOrAttachInFlight() const { return m_UploadResult.IsActive() || m_AttachResult.IsActive(); }
    // Milliseconds of the clock retries are timed by; tests may set their own (null gives the
    // steady clock back).
    void SetRetryClock(std::function<std::int64_t()> clock) { m_RetryClock = std::move(clock); }

    // --- Shared files: one upload and one download at a time (UGC results: OnlineResults.h).
    int UGCUpload(const char* pszFileName, const TUGCTagList* pTags, CMemoryStream* pData,
                  CMemoryStream* pMetadata, std::uint64_t* pResult, UGCCompletionCallback pCallback,
                  int nUserData);
    int UGCDownload(UGCHandle_t hFile, CMemoryStream* pStream, UGCCompletionCallback pCallback,
                    int nUserData);
    // Forgets the download in flight: its result, when it comes, reaches nobody.
    void CancelUGCDownload();
    int UGCDelete(UGCHandle_t hFile);
    int CanUploadUGC();
    const TUGCResult* GetUGCResults(std::uint32_t* pCount, std::uint32_t* pStart, std::uint32_t* pTotal);
    std::uint32_t GetUGCTotal();
    bool IsUGCUploadPending() const { return m_PendingUpload.pResult != nullptr; }
    // Waits until the upload in flight has its clip compressed (tests; the pump then goes on with it).
    void WaitForUploadCompression() const;
    bool IsUGCDownloadPending() const { return m_PendingDownload.hFile != 0; }

private:
    int StoreAchievement(const char* pszName, bool bUnlock);
    void OnGameOverlayActivated(GameOverlayActivated_t* pActivated);

    void ForgetCallsInFlight();
    std::int64_t NowMs() const;
    void RetryLater(TSteamLeaderboard& board);
    bool IsDue(const TSteamLeaderboard& board) const;
    void GrowLeaderboards();
    bool StartFind(TSteamLeaderboard& board, bool bPriority);
    void StartPriorityFind();
    void UploadLeaderboard(TSteamLeaderboard& board);
    void AttachClip(TSteamLeaderboard& board);
    void ResetFindsInFlight();
    void OnFindLeaderboard(LeaderboardFindResult_t* pResult, bool bIOFailure);
    void OnUploadScore(LeaderboardScoreUploaded_t* pResult, bool bIOFailure);
    void OnAttachUGC(LeaderboardUGCSet_t* pResult, bool bIOFailure);
    void OnDownloadScore(LeaderboardScoresDownloaded_t* pResult, bool bIOFailure);
    void ClearPendingUpload(int nReason);
    void ShareCompressedUpload();
    void OnShareUGC(RemoteStorageFileShareResult_t* pResult, bool bIOFailure);
    void OnDownloadUGC(RemoteStorageDownloadUGCResult_t* pResult, bool bIOFailure);
    void OnDeleteUGC(RemoteStorageDeletePublishedFileResult_t* pResult, bool bIOFailure);
    void FinishUGCDownload(int nResult);

    CCallback<CSteamClient, GameOverlayActivated_t> m_OverlayCallback;
    std::atomic<const ILeaderboardCatalogue*> m_pCatalogue{nullptr};
    std::vector<TSteamLeaderboard> m_Leaderboards;
    std::vector<std::uint32_t> m_PriorityLeaderboards;
    TLeaderboardDownload m_LeaderboardDownload{};
    bool m_bDownloadReady = false;
    // What the upload or attach in flight carries, given back to its record when it fails.
    std::uint32_t m_dwUploadingBoard = 0;
    std::int32_t m_nUploadingScore = -1;
    UGCHandle_t m_hAttachingUGC = 0;
    std::function<std::int64_t()> m_RetryClock;
    CCallResult<CSteamClient, LeaderboardFindResult_t> m_FindResult;
    CCallResult<CSteamClient, LeaderboardScoreUploaded_t> m_UploadResult;
    CCallResult<CSteamClient, LeaderboardUGCSet_t> m_AttachResult;
    CCallResult<CSteamClient, LeaderboardScoresDownloaded_t> m_DownloadResult;

    TUGCUpload m_PendingUpload{};
    // The pending upload's clip, compressed on a worker (a clip of minutes takes zlib's best
    // compression far longer than a frame): null when compression failed.
    std::future<std::unique_ptr<CMemoryStream>> m_UploadCompression;
    TUGCDownload m_PendingDownload{};
    TUGCResult m_UGCResults[TUGCResult::kListingSize]{};
    std::uint32_t m_dwNumResults = 0;
    std::uint32_t m_dwTotalResults = 0;
    std::uint32_t m_dwStartIndex = 0;
    CCallResult<CSteamClient, RemoteStorageFileShareResult_t> m_ShareResult;
    CCallResult<CSteamClient, RemoteStorageDownloadUGCResult_t> m_UGCDownloadResult;
    CCallResult<CSteamClient, RemoteStorageDeletePublishedFileResult_t> m_DeleteResult;
    int m_bInitialized = 0;
    int m_bOverlayActive = 0;
};

extern CSteamClient gSteamClient;
