// An event's result in the profile: the run's figures taken from the scene, judged against the
// event's star targets, merged into the bests and totals, saved and posted to the boards.

#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/UserInfo.h"
#include "powder/App/UserManager.h"
#include "powder/Online/SteamFunctions.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Trophies/TrophyList.h"

#include <algorithm>
#include <cfloat>
#include <ctime>

namespace
{

// For these two target types the star targets are compared with the run's stunts instead of its
// score.
constexpr int kMasterShotsEvent = 20;
constexpr int kStuntCountEvent = 30;
// Compared with TotalScore, which holds event scores divided by 100, so it stands for
// 1,000,000,000 points.
constexpr std::uint32_t kBillionaireTotal = 10000000;
constexpr int kAchievementBillionaire = 5;
// Events of the themes from this index on are not shared or posted.
constexpr int kFirstUnpostedTheme = 6;

CGameLevelData* CurrentLevelData()
{
    return gGlobalGameManager ? gGlobalGameManager->GetCurrentLevelData() : nullptr;
}

// The figures of the run that every result operation reads from the scene.
void TakeRunFromScene(CUserLevelPerformance& level, const CGameScene& scene)
{
    // Plain assignments, so taking the same run twice does no harm: EvaluateLevelStars may do it
    // before OnEventFinished does it again.
    level.LastComboStarted = scene.m_bFirstCombo;
    level.LastBombs = static_cast<std::uint32_t>(scene.m_nPops);
    level.LastStunts = static_cast<std::uint32_t>(scene.m_nStuntsPerformed);
    level.LastScore = static_cast<std::uint32_t>(scene.m_nScore);
    // The play time counts from the first control; a run never started lasted 0 ms.
    level.LastTime = static_cast<std::uint32_t>(std::max(0.0f, scene.GetPlayTime()) * 1000.0f);
}

// A true result also guarantees a game manager and a user manager, which is why callers then use
// GetUserManager() without a null test.
bool StatsCanBeWritten()
{
    IUserManager* users = GetUserManager();
    return gGlobalGameManager && gGlobalGameManager->HasPendingSerial(1) && users &&
           users->IsStatsSessionOpen();
}

} // namespace

// Star 1 is taken as earned, so the result is 1 even without a record or level data. The run's
// figures are written into the current record, but its RunStar flags are left for the caller to
// set.
int CUserInformation::EvaluateLevelStars(int* pStar2, int* pStar3)
{
    int bStar2 = 0;
    int bStar3 = 0;
    CUserLevelPerformance* level = CurrentLevelRecord;
    const CGameLevelData* data = CurrentLevelData();
    if (level && gGlobalPointerToScene)
        TakeRunFromScene(*level, *gGlobalPointerToScene);
    if (level && data)
    {
        if (data->m_nTargetType == CGameLevelData::kTrainingType)
            bStar2 = bStar3 = 1;
        else
        {
            const bool bStunts =
                data->m_nTargetType == kMasterShotsEvent || data->m_nTargetType == kStuntCountEvent;
            // Targets 1 and 2 decide stars 2 and 3, and reaching a target exactly is enough. With
            // targets 5000 and 8000, a score of 6000 earns star 2 only and the method returns 2.
            const std::uint32_t value = bStunts ? level->LastStunts : level->LastScore;
            bStar2 = value >= static_cast<std::uint32_t>(data->m_nScoreTarget[1]) ? 1 : 0;
            bStar3 = value >= static_cast<std::uint32_t>(data->m_nScoreTarget[2]) ? 1 : 0;
        }
    }
    if (pStar2)
        *pStar2 = bStar2;
    if (pStar3)
        *pStar3 = bStar3;
    return 1 + bStar2 + bStar3;
}

// Fills the Last fields of the current record and leaves its bests to CommitLevelResults. It must
// run once for each finished run, because TotalScore grows on every call.
void CUserInformation::OnEventFinished()
{
    CUserLevelPerformance* level = CurrentLevelRecord;
    CGameScene* scene = gGlobalPointerToScene;
    if (!level)
        return;
    if (scene)
        TakeRunFromScene(*level, *scene);
    std::fill(std::begin(level->LastStuntCounts), std::end(level->LastStuntCounts), 0u);
    // Whole division drops the remainder of each run: 12345 adds 123.
    TotalScore += level->LastScore / 100;
    if (TotalScore >= kBillionaireTotal)
        AwardAchievementOnce(kAchievementBillionaire);
    level->LastComboCount = 0;
    level->LastCombo = 0;
    if (scene)
    {
        for (int i = 0; i < scene->m_FinishedCombos.GetSize(); ++i)
        {
            const CScoreCombo* combo = scene->m_FinishedCombos[i];
            if (!combo || !combo->m_bComboActive)
                continue;
            ++level->LastComboCount;
            // An active combo with a count of 0 still counts as a combo of 1.
            const int nSize = combo->m_nComboCount >= 1 ? combo->m_nComboCount : 1;
            level->LastCombo = std::max(level->LastCombo, static_cast<std::uint32_t>(nSize));
            for (int s = 0; s < combo->m_Stunts.GetSize(); ++s)
            {
                const CStunt& stunt = combo->m_Stunts[s];
                // The range test protects the 19 counters, so types 0 to 18 pass; stunts with a
                // negative scored time are left out.
                if (stunt.m_fScoredTime >= 0.0f && stunt.m_nStuntType >= 0 &&
                    stunt.m_nStuntType < CUserLevelPerformance::kStuntTypes)
                    ++level->LastStuntCounts[stunt.m_nStuntType];
            }
        }
    }
    level->LastRunExtra = scene ? static_cast<std::uint32_t>(scene->m_nCounterA) : 0;
    level->HasLastRun = 1;
    // Comes before the clip decision, so that an upload started below is not reset again.
    ResetUploadState();
    CheckChainsAchievement();

    bool bUploadStarted = false;
    if (CurrentThemeIndex < kFirstUnpostedTheme)
    {
        const CGameLevelData* data = CurrentLevelData();
        const std::uint32_t dwLevelCRC = data ? data->m_dwLevelCRC32 : 0;
        // Only a live recording can be shared; during playback the clip on screen is not uploaded
        // as a new one.
        if (scene && scene->m_pRecorder && scene->m_bRecording && !scene->m_bPlaying)
        {
            const LBInfo board = FindLeaderboardInfo(CurrentThemeIndex, CurrentStageIndex, CurrentLevelIndex);
            if (ShouldShareRunClip(board.nId, level->LastScore, dwLevelCRC))
            {
                ReadyToFlush = 0;
                UploadCurrentGameClip(1);
                bUploadStarted = true;
            }
        }
        // A run without a recorder is not playback, so its stats are still written.
        const bool bPlayback = scene && scene->m_pRecorder && scene->m_bRecording && scene->m_bPlaying;
        if (!bPlayback)
            WriteEventStats(bUploadStarted);
    }
    // Cleared last so the score screens start from none: they set one flag for each star they
    // award and then call MergeLevelStars. A flag left from an earlier run would be merged as
    // well.
    level->RunStar1 = level->RunStar2 = level->RunStar3 = 0;
}

bool CUserInformation::ShouldShareRunClip(int nBoardId, std::uint32_t dwLastScore,
                                          std::uint32_t dwLevelCRC) const
{
    // The tracked best belongs to the session's board, so a run on another board cannot be judged
    // against it.
    if (nBoardId == -1 || nBoardId != m_LBIForCurrentSession.nId)
        return false;
    // One reason is enough: other level content, no tracked score, a score at least as good, or no
    // clip behind the tracked entry. With the same content and a clip at 5000, a run of 5000 is
    // shared and one of 4999 is not.
    return TrackedBestLevelCRC != dwLevelCRC || TrackedBestScore == -1 ||
           dwLastScore >= static_cast<std::uint32_t>(TrackedBestScore) || TrackedBestClip == 0 ||
           TrackedBestClip == kNoHandle;
}

void CUserInformation::WriteEventStats(bool bUploadStarted)
{
    const CUserLevelPerformance* level = CurrentLevelRecord;
    // Relies on a current record, which OnEventFinished has tested before calling. A score of 0
    // posts nothing.
    if (!gGlobalGameManager || gGlobalGameManager->m_SessionLBInfo.nId == -1 || !StatsCanBeWritten() ||
        level->LastScore == 0)
        return;
    IUserManager* users = GetUserManager();
    const auto board = static_cast<std::uint32_t>(gGlobalGameManager->m_SessionLBInfo.nId);
    users->WriteStat(board, kPropertyScore, level->LastScore);
    users->WriteStat(board, kPropertyStunts, level->LastStunts);
    users->WriteStat(board, kPropertyCombo, level->LastCombo);
    users->WriteStat(board, kPropertyCountry, SteamPackedIPCountry());
    users->WriteStat(board, kPropertyLevelCRC, gGlobalGameManager->m_dwSessionLevelCRC);
    // The date goes out only with a new clip or a first tracked score; other runs send their
    // figures without one.
    if (bUploadStarted || TrackedBestScore == -1)
        users->WriteStat(board, kPropertyDate, static_cast<std::uint64_t>(std::time(nullptr)));
}

void CUserInformation::MergeLevelStars()
{
    CUserLevelPerformance* level = CurrentLevelRecord;
    if (!level)
        return;
    // Counted before the flags are merged, so only new stars raise TotalStars. If star 1 was held
    // and the run has stars 1 and 2, nNew is 1; calling again adds 0.
    const int nNew = (level->RunStar1 && !level->Star1) + (level->RunStar2 && !level->Star2) +
                     (level->RunStar3 && !level->Star3);
    TotalStars += static_cast<std::uint32_t>(nNew);
    level->Star1 |= level->RunStar1;
    level->Star2 |= level->RunStar2;
    level->Star3 |= level->RunStar3;
}

int CUserInformation::CommitLevelResults(int bSave)
{
    CUserLevelPerformance* level = CurrentLevelRecord;
    if (!level)
        return 0;
    // Kept from before the merge, since afterwards a raised best could not be told from an old
    // one.
    const std::uint32_t oldScore = level->BestScore;
    const std::uint32_t oldCombo = level->BestComboEver;
    level->BestBombs = std::max(level->BestBombs, level->LastBombs);
    level->BestStunts = std::max(level->BestStunts, level->LastStunts);
    level->BestScore = std::max(level->BestScore, level->LastScore);
    level->BestComboEver = std::max(level->BestComboEver, level->LastCombo);
    // A run without a time (its start never set) is no best time.
    if (level->LastTime != 0)
        level->BestTime = level->BestTime == 0 ? level->LastTime : std::min(level->BestTime, level->LastTime);
    // Takes in run stars that MergeLevelStars has not merged; the recount below brings TotalStars
    // into line with them.
    level->Star1 = std::max(level->Star1, level->RunStar1);
    level->Star2 = std::max(level->Star2, level->RunStar2);
    level->Star3 = std::max(level->Star3, level->RunStar3);
    // Trophies only accumulate: one won earlier stays won when this run misses it.
    if (const CTrophyList* trophies = gGlobalGameManager ? gGlobalGameManager->m_pTrophyList : nullptr)
        for (int i = 0; i < 3; ++i)
            level->Trophy[i] |= trophies->IsTrophyAchieved(i) ? 1 : 0;
    RecountStars();
    std::fill(std::begin(level->NewRecordFlags), std::end(level->NewRecordFlags), 0);
    level->NewRecordFlags[3] = level->BestComboEver > oldCombo ? 1 : 0;
    // Strictly greater, so equalling the old best is no new record.
    level->NewRecordFlags[4] = level->BestScore > oldScore ? 1 : 0;
    BestAllTimeCombo = std::max(BestAllTimeCombo, level->BestComboEver);
    if (bSave)
    {
        Save();
        if (StatsCanBeWritten())
        {
            IUserManager* users = GetUserManager();
            const std::uint64_t country = SteamPackedIPCountry();
            // The row order matters: row i is written to the board GetLeaderboardInfo(i) returns,
            // so score, stunts and combo must stay at 0, 1 and 2.
            const struct
            {
                std::uint32_t property;
                std::uint32_t value;
            } totals[3] = {{kPropertyScore, TotalScore},
                           {kPropertyStunts, TotalStunts},
                           {kPropertyCombo, BestAllTimeCombo}};
            for (int i = 0; i < 3; ++i)
            {
                // A total still at zero is not posted.
                if (totals[i].value == 0)
                    continue;
                const auto board = static_cast<std::uint32_t>(GetLeaderboardInfo(i).nId);
                users->WriteStat(board, totals[i].property, totals[i].value);
                users->WriteStat(board, kPropertyCountry, country);
            }
            StatsPending = 1;
        }
        else
        {
            StatsPending = 0;
            // Tested again because StatsCanBeWritten may have failed for want of a user manager.
            if (IUserManager* users = GetUserManager())
                users->EndStatsSession(1);
        }
        level->Complete = 1;
    }
    // Reports the score alone: a run that raises only the best combo returns 0.
    return level->NewRecordFlags[4];
}
