#pragma once

#include <cstdint>

class CMemoryStream;
class CUserLevelPerformance;
class CUserStagePerformance;
class CUserThemePerformance;

// The player's profile as the game writes to it: its records of themes, stages and events, the unlock
// notices, the achievements and the stunt totals. The game manager's own profile (CUserInformation)
// is the one the game uses; tests put recording profiles here. Null in headless runs.
class IUserInformation
{
public:
    virtual ~IUserInformation() = default;
    // Counts one chain of 31 or more bombs.
    virtual void IncrementMammothCount() = 0;
    // Awards the achievement; the profile keeps each to once per run and awards none while a clip
    // plays back.
    virtual void AwardAchievementOnce(int nIndex) = 0;
    // Lets every achievement be awarded once more.
    virtual void ResetAchievementFlags() {}

    // What the game manager asks of it. Reads "savegame.dat" (a fresh profile when it cannot).
    virtual void Load() {}
    // Writes "savegame.dat"; 1 when it reached the disk.
    virtual int Save() { return 1; }
    // Clip transfers, each step once loading has finished.
    virtual void UpdateUGC() {}
    // Drops the queued unlock notices of a kind (12: every kind).
    virtual void RemoveUnlockEventsOfType(int) {}
    // Removes the queued notice (kind, theme, stage); 1 when there was one.
    virtual int TakeUnlockEvent(int, int, int) { return 0; }
    // Forgets the two requests that wait for the title to be accepted.
    virtual void ClearPendingRequests() {}
    // Recomputes progress points, talents and stunt flags (the flag also counts the current event's
    // ability, complete or not).
    virtual void RecalculateProgress(int) {}
    // The record of the selected event; null when none is selected.
    virtual CUserLevelPerformance* GetCurrentLevelRecord() { return nullptr; }

    // Makes the record of theme, stage or event [index] current (of the current theme and stage),
    // creating records up to the index when they are missing; a negative index selects none.
    virtual void SelectTheme(int) {}
    virtual void SelectStage(int) {}
    virtual void SelectLevel(int) {}
    // The record of an event, or null when the profile has none.
    virtual CUserLevelPerformance* FindLevelRecord(int, int, int) { return nullptr; }
    // Queues an unlock notice (kind, theme, stage) unless an equal one is queued.
    virtual void AddUnlockEvent(int, int, int) {}
    // What the world and stage menus and the rank bar read: the records of a theme and a stage (null
    // when the profile has none), whether a notice is queued, and the progress points (negative when
    // the profile keeps none).
    virtual const CUserThemePerformance* FindThemeRecord(int) const { return nullptr; }
    virtual const CUserStagePerformance* FindStageRecord(int, int) const { return nullptr; }
    virtual int HasUnlockEvent(int, int, int) const { return 0; }
    virtual int GetProgressPoints() const { return -1; }
    // The theme records the profile keeps (themes 0 .. n - 1).
    virtual int GetThemeCount() const { return 0; }
    // The lifetime figures the show-off screen prints: stunts of one type and of all types, the summed
    // event scores / 100 and the best combo ever (0 when the profile keeps none).
    virtual std::uint32_t GetStuntCount(int nStuntType) const
    {
        (void)nStuntType;
        return 0;
    }
    virtual std::uint32_t GetTotalStunts() const { return 0; }
    virtual std::uint32_t GetTotalScore() const { return 0; }
    virtual std::uint32_t GetBestAllTimeCombo() const { return 0; }
    // Recounts the stars and trophies won and possible, per stage, theme and in total.
    virtual void RecountStars() {}

    // The talent (0..11) is open in the player's progress.
    virtual int HasTalent(int) const { return 0; }
    // The stunt type is unlocked in the player's progress.
    virtual bool HasStunt(int nStuntType) const = 0;
    // One more stunt of the type in the player's totals (the type's and all stunts'); returns the
    // type's new total.
    virtual int CountStunt(int nStuntType) = 0;
    // One more pod popped in the player's totals.
    virtual void CountPod() = 0;
    // Awards the achievements whose stunt or pod milestones the totals have reached.
    virtual void CheckMilestoneAchievements() = 0;

    // The player's own entry on a board, as the leaderboard reader's lookup found it (all ones: the
    // player has none there).
    virtual void StoreOwnBoardEntry(int nBoardIndex, std::uint32_t dwRank, std::uint32_t dwScore,
                                    std::uint32_t dwLevelCRC, std::uint64_t qwClip)
    {
        (void)nBoardIndex, (void)dwRank, (void)dwScore, (void)dwLevelCRC, (void)qwClip;
    }

    // --- A shared clip's download (the DrobbleTV screen watches one at a time)
    // 1 when the download of the clip was accepted.
    virtual int RequestClipDownload(std::uint64_t qwHandle)
    {
        (void)qwHandle;
        return 0;
    }
    // 1 once the download has finished (failed or not).
    virtual int GetDownloadedClipState() const { return 0; }
    // The downloaded clip once finished (empty when it failed); else null.
    virtual CMemoryStream* GetDownloadedClip() { return nullptr; }
    virtual void ReleaseDownloadedClip() {}

    // --- What the front end asks of the profile
    // The talent (0..11) opens in the player's progress.
    virtual void GrantTalent(int) {}
    // Stunt types open with the talents: recomputed from them.
    virtual void DeriveStuntFlags() {}
    // Developer keys: relocks the progress but for the first n levels in catalogue order, or opens all.
    virtual void UnlockLevels(int) {}
    virtual void UnlockAll() {}
    // --- An event's result, in the order the score screens drive it: OnEventFinished once, then
    // MergeLevelStars for each star the screen awards (after setting its RunStar flag), then
    // CommitLevelResults(1), then the game manager's progress walk.
    // The stars the current run earns (1..3), taking the run's figures from the scene first; star 2
    // and star 3 into the pointers (either may be null).
    virtual int EvaluateLevelStars(int* pStar2, int* pStar3)
    {
        if (pStar2)
            *pStar2 = 0;
        if (pStar3)
            *pStar3 = 0;
        return 1;
    }
    // Records the finished run into the current level and decides its clip upload.
    virtual void OnEventFinished() {}
    // Merges the run's stars into the current level record.
    virtual void MergeLevelStars() {}
    // Merges the run into the bests; with bSave also saves and posts the boards. 1 when BestScore rose.
    virtual int CommitLevelResults(int) { return 0; }
};
