#pragma once

#include "coreengine/Templates/MemoryStream.h"
#include "powder/App/LeaderboardInfo.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserPerformanceRecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CMemoryStream;

// The player's profile: what the player has achieved in every event of every stage of every theme
// (one record per catalogue entry, made as the catalogue selects them), the running totals, the
// talents and stunt types progress has opened, the billboards already shown, the unlock notices for
// the menus and the achievements awarded this run. It persists as "savegame.dat" in the cloud
// (UserInfoLoadSave.cpp, SaveGame.h); everything else is recomputed after a load.
class CUserInformation : public IUserInformation
{
public:
    static constexpr int kAchievementFlags = 24;
    static constexpr int kStuntTypes = CUserLevelPerformance::kStuntTypes;
    static constexpr int kTalents = 12;
    static constexpr int kBigBillboards = 17;
    static constexpr int kInfoBillboards = 16;
    // RemoveUnlockEventsOfType with this kind drops every notice.
    static constexpr int kEveryUnlockKind = 12;
    // The save versions: 0xC1F1004 .. 0xC1F1006 read, 0xC1F1006 written when the image fits 1000
    // bytes, 0xC1F1007 when it does not.
    static constexpr std::uint32_t kSaveVersion4 = 0xC1F1004;
    static constexpr std::uint32_t kSaveVersion5 = 0xC1F1005;
    static constexpr std::uint32_t kSaveVersion6 = 0xC1F1006;
    static constexpr std::uint32_t kSaveVersion7 = 0xC1F1007;

    CUserInformation();

    // --- IUserInformation
    void IncrementMammothCount() override;
    void AwardAchievementOnce(int nIndex) override;
    void ResetAchievementFlags() override;
    void Load() override;
    int Save() override;
    void RemoveUnlockEventsOfType(int nKind) override;
    int TakeUnlockEvent(int nKind, int nTheme, int nStage) override
    {
        return RemoveUnlockEvent(TUnlockEvent{nKind, nTheme, nStage}) ? 1 : 0;
    }
    void StoreOwnBoardEntry(int nBoardIndex, std::uint32_t dwRank, std::uint32_t dwScore,
                            std::uint32_t dwLevelCRC, std::uint64_t qwClip) override
    {
        OwnBoardEntry = TOwnBoardEntry{1, dwScore, dwRank, nBoardIndex, dwLevelCRC, qwClip};
    }
    void RecalculateProgress(int bIncludeCurrent) override;
    CUserLevelPerformance* GetCurrentLevelRecord() override { return CurrentLevelRecord; }
    void SelectTheme(int nIndex) override;
    void SelectStage(int nIndex) override;
    void SelectLevel(int nIndex) override;
    CUserLevelPerformance* FindLevelRecord(int nTheme, int nStage, int nLevel) override;
    void AddUnlockEvent(int nKind, int nTheme, int nStage) override
    {
        AddUnlockEvent(TUnlockEvent{nKind, nTheme, nStage});
    }
    const CUserThemePerformance* FindThemeRecord(int nTheme) const override { return GetThemeRecord(nTheme); }
    const CUserStagePerformance* FindStageRecord(int nTheme, int nStage) const override
    {
        return GetStageRecord(nTheme, nStage);
    }
    int HasUnlockEvent(int nKind, int nTheme, int nStage) const override
    {
        return HasUnlockEvent(TUnlockEvent{nKind, nTheme, nStage}) ? 1 : 0;
    }
    int GetProgressPoints() const override { return static_cast<int>(ProgressPoints); }
    void RecountStars() override;
    int HasTalent(int nIndex) const override;
    bool HasStunt(int nStuntType) const override;
    int CountStunt(int nStuntType) override;
    void CountPod() override;
    void CheckMilestoneAchievements() override;
    void GrantTalent(int nIndex) override;
    void DeriveStuntFlags() override;
    void UnlockLevels(int nCount) override { ResetProgress(nCount); }
    void UnlockAll() override;

    // --- An event's result (UserInfoResults.cpp)
    int EvaluateLevelStars(int* pStar2, int* pStar3) override;
    void OnEventFinished() override;
    void MergeLevelStars() override;
    int CommitLevelResults(int bSave) override;

    // The run's clip becomes the board's best: the board is the one tracked, and its tracked best was
    // made on another level, is not known, is no better, or has no clip.
    bool ShouldShareRunClip(int nBoardId, std::uint32_t dwLastScore, std::uint32_t dwLevelCRC) const;

    // --- Clip sharing (UserInfoClipSharing.cpp)
    static constexpr std::size_t kMaxSharedClipSize = 0x300000;
    static constexpr std::uint64_t kNoHandle = ~0ull;
    void UpdateUGC() override;
    // Shares the run's clip as the board's best (bIsBest) or not.
    void UploadCurrentGameClip(int bIsBest);
    // The completions of the transfers (0 done, 2 an update failed, 88 or other: failed).
    void UGCIDRequestDone(int nResult);
    void UGCDownloadDone(int nResult);
    // 1 when the download was accepted; 0 while another runs or when the service refuses it.
    int RequestClipDownload(std::uint64_t qwHandle) override;
    int GetDownloadedClipState() const override { return DownloadFinished; }
    // The downloaded clip once the download finished (empty when it failed); else null.
    CMemoryStream* GetDownloadedClip() override;
    void ReleaseDownloadedClip() override;
    // Forgets the download in flight; a late result is dropped.
    void CancelClipDownload();
    // The 24-byte metadata record of the run's clip.
    void WriteClipMetadata(CMemoryStream& stream, std::uint32_t dwClipSize, int bIsBest, int nStars) const;

    // The player's own entry on the last board the leaderboard reader fetched with a lookup.
    struct TOwnBoardEntry
    {
        int bValid = 0;
        std::uint32_t dwScore = 0;
        std::uint32_t dwRank = 0;
        int nBoardIndex = -1;
        std::uint32_t dwLevelCRC = 0;
        std::uint64_t qwClipHandle = 0;
    };

    // --- The profile itself
    // A fresh profile: no records, no selection, no totals; the star total, the mammoth count and the
    // unlock notices are kept.
    void Reset();
    bool HasUnlockEvent(const TUnlockEvent& event) const;
    void AddUnlockEvent(const TUnlockEvent& event);
    // Removes the first equal notice; true when one was removed.
    bool RemoveUnlockEvent(const TUnlockEvent& event);
    const std::vector<TUnlockEvent>& GetUnlockEvents() const { return UnlockEvents; }
    // The billboard was shown already; 0 outside the table.
    int GetSawBIGB(int nIndex) const;
    int GetSawInfoBB(int nIndex) const;
    CUserThemePerformance* GetThemeRecord(int nTheme) const;
    CUserStagePerformance* GetStageRecord(int nTheme, int nStage) const;
    int GetThemeCount() const override { return static_cast<int>(Themes.size()); }
    std::uint32_t GetStuntCount(int nStuntType) const override
    {
        return nStuntType >= 0 && nStuntType < kStuntTypes ? StuntCount[nStuntType] : 0u;
    }
    std::uint32_t GetTotalStunts() const override { return TotalStunts; }
    std::uint32_t GetTotalScore() const override { return TotalScore; }
    std::uint32_t GetBestAllTimeCombo() const override { return BestAllTimeCombo; }
    // Awards 17 when the finished Combo Rush event was played in one chain and is hard enough.
    void CheckChainsAchievement();

    // --- Progress (UserInfoProgress.cpp)
    // Developer reset: the first `count` levels in catalogue order played (score 1000, first star),
    // every other one cleared; totals, billboards and achievements cleared.
    void ResetProgress(int nCount);
    // Developer unlock (UnlockAll): every level played and complete, the billboards shown.

    // --- "savegame.dat" (SaveGameImage.cpp, UserInfoLoadSave.cpp)
    // The image of the profile in the stream: version 6 padded to 1000 bytes when it fits, else
    // version 7 of its own length; 0 (stream empty) when no version can hold it.
    int WriteSaveGame(CMemoryStream& stream);
    // Checks and parses an image into the profile; 0 leaves the profile untouched.
    int ReadSaveGame(CMemoryStream& stream);
    // Keeps the parsed profile only when its shape matches the catalogue; else the image is kept as
    // "savegame.dat.rejected" and the profile starts fresh.
    void ValidateSaveFileCompatibility(const CMemoryStream* pLoadedImage = nullptr);

    // --- Fields (read directly by menus, HUD, billboards and the score screens)
    String XmlFileName;
    std::vector<std::unique_ptr<CUserThemePerformance>> Themes;
    int CurrentThemeIndex = -1;
    int CurrentStageIndex = -1;
    int CurrentLevelIndex = -1;
    CUserThemePerformance* CurrentThemeRecord = nullptr;
    CUserStagePerformance* CurrentStageRecord = nullptr;
    CUserLevelPerformance* CurrentLevelRecord = nullptr;
    std::vector<TUnlockEvent> UnlockEvents;
    std::uint32_t TotalStars = 0;
    std::uint32_t ProgressPoints = 0;
    // The sum of every finished event's score / 100.
    std::uint32_t TotalScore = 0;
    // Pods popped or collected over the whole game.
    std::uint32_t TotalBombs = 0;
    std::uint32_t TotalStunts = 0;
    std::uint32_t StuntCount[kStuntTypes] = {};
    std::uint32_t MammothCount = 0;
    std::uint32_t BestAllTimeCombo = 0;
    int HasStuntFlags[kStuntTypes] = {};
    int HasTalentFlags[kTalents] = {};
    int SawBIGB[kBigBillboards] = {};
    int SawInfoBB[kInfoBillboards] = {};
    // The version of the loaded or saved file.
    std::uint32_t Version = 0;

    // --- Clip sharing state (idle after construction; a reload of the saved profile keeps it, as it
    // follows the online service, not the save)
    TOwnBoardEntry OwnBoardEntry;
    LBInfo m_LBIForCurrentSession;
    std::int32_t TrackedBestScore = -1;
    std::uint32_t TrackedBestLevelCRC = 0;
    std::uint64_t TrackedBestClip = kNoHandle;
    int StatsPending = 0;
    int ReadyToFlush = 0;
    int HandleToReport = 0;
    std::uint64_t UploadedClip = kNoHandle;
    std::uint32_t UploadFlags = 0;
    std::int32_t m_dwLeaderboardID_ToSaveUGC = -1;
    int UploadSucceeded = 0;
    int UploadInProgress = 0;
    int UploadFailed = 0;
    int UploadTooLarge = 0;
    int UploadRequested = 0;
    int RetryAsNewUpload = 0;
    int DownloadFinished = 0;
    std::uint64_t DownloadedClip = kNoHandle;
    std::uint64_t RequestedClip = kNoHandle;
    CMemoryStream DownloadedClipStream;
    int SharedClipsCounted = 0;
    std::int32_t SharedClipCount = -1;

private:
    // Reports a failed save: logged each time, shown to the player once per profile.
    void ReportSaveFailure();
    void ApplySoundVolumes() const;
    // Clip sharing: the upload state of a new result, and an upload that ended without a handle.
    void ResetUploadState();
    // Every clip-sharing field to its idle value.
    void ResetClipSharing();
    void FailUpload();
    void WriteEventStats(bool bUploadStarted);
    void TrackBoardOfPlayedEvent();
    void LookUpOwnEntry(const LBInfo& board);

    bool m_abAwarded[kAchievementFlags] = {};
    bool m_bSaveFailureShown = false;
};
