/*
 * Rebuilds the player's progress from the profile's event records in two walks over themes, stages
 * and events. The first walk gathers totals, rank points and the hardest open difficulty. The
 * second uses that difficulty to rewrite the locked, open and completed flags, and queues a notice
 * for what has just opened. The second walk must run in catalogue order, since an event's state
 * depends on flags already refreshed for the one before it. Awards, the restored selection and the
 * profile's own recalculation follow once both walks are done.
 */
#include "powder/App/Achievements.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/GameTheme.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserLevelPerformance.h"

#include <algorithm>

namespace
{

constexpr int kMasterShots = 20;
constexpr int kComboRush = 50;
constexpr int kExtremeUnlockTheme = 2;
constexpr int kAchievementTalent = 8;
constexpr int kAchievementComboNator = 9;
constexpr int kAchievementHardBall = 10;
constexpr int kAchievementFirstPass = 11;
constexpr int kAchievementZenMaster = 12;
constexpr int kAchievementTrophyBox = 13;
// A threshold shared by three awards and tested with "greater than", so 9 qualifying events are
// not enough and the tenth earns the award.
constexpr int kAchievementCount = 9;
// Also exceeded rather than reached: the award comes with the 30th trophy.
constexpr int kTrophyBoxCount = 29;

// Unlock notice kinds.
constexpr int kNoticeStageIndex = 0;
constexpr int kNoticeStage = 1;
constexpr int kNoticeSecondTheme = 9;
constexpr int kNoticeThirdTheme = 10;

struct TAbilityNotice
{
    int nAbility;
    int nNotice;
};
// Pairs the ability an event unlocks with the notice kind to queue; an ability not listed here
// opens without a notice.
constexpr TAbilityNotice kAbilityNotices[] = {{2, 2}, {9, 3}, {10, 4}, {11, 5}};
constexpr int kBallisticAbility = 11;

// An event whose first star was earned counts as completed, whatever its completed flag says.
bool IsCompleted(const CUserLevelPerformance* record)
{
    return record && (record->Complete || record->Star1);
}

// Filled by the first walk only. The two flags start true and are cleared by the first
// counterexample, so they also hold for an empty catalogue.
struct TProgressTotals
{
    int nDifficultyCap = 0;
    int nComboRush = 0;
    int nHardMasterShots = 0;
    int nThreeStarMasterShots = 0;
    int nTrophies = 0;
    int nEvents = 0;
    bool bAllCompleted = true;
    bool bAllEasyCompleted = true;
};

// The profile's record of an event; null without a profile.
CUserLevelPerformance* RecordOf(IUserInformation* profile, int t, int s, int e)
{
    return profile ? profile->FindLevelRecord(t, s, e) : nullptr;
}

// Whether some key event of the stage is completed (bCompanion: unlocked, as decided so far).
bool HasOpenKeyEvent(IUserInformation* profile, const CGameStage& stage, int t, int s, bool bCompanion)
{
    for (int e = 0; e < stage.m_Events.GetSize(); ++e)
    {
        const CGameLevelData& event = *stage.m_Events[e];
        if (!event.IsKeyEvent())
            continue;
        // The companion test reads lock flags, so it is only valid for a stage the second walk has
        // already passed; the other test reads the record and does not depend on the walk.
        if (bCompanion ? !event.m_bLocked : IsCompleted(RecordOf(profile, t, s, e)))
            return true;
    }
    return false;
}

} // namespace

int CGameManager::UpdateProgress()
{
    const int theme = m_nCurrentTheme;
    const int stage = m_nCurrentStage;
    const int event = m_nCurrentEvent;
    // Without a profile every record is null: nothing counts as completed, rank stays 0 and no
    // notice is queued, though the very first event can still open if its difficulty is 0.
    IUserInformation* profile = m_pUserInformation;
    // The sum is rebuilt from zero, so repeated calls do not count the same stars twice.
    m_nRankPoints = 0;
    TProgressTotals totals;

    // First walk: what the player has achieved, and the hardest difficulty open to them.
    for (int t = 0; t < m_Themes.GetSize(); ++t)
    {
        const CGameTheme& themeRecord = *m_Themes[t];
        const int stages = themeRecord.m_Stages.GetSize();
        for (int s = 0; s < stages; ++s)
        {
            const CGameStage& stageRecord = *themeRecord.m_Stages[s];
            for (int e = 0; e < stageRecord.m_Events.GetSize(); ++e)
            {
                const CGameLevelData& level = *stageRecord.m_Events[e];
                const CUserLevelPerformance* record = RecordOf(profile, t, s, e);
                ++totals.nEvents;
                if (!IsCompleted(record))
                {
                    totals.bAllCompleted = false;
                    if (level.m_nDifficulty == 0)
                        totals.bAllEasyCompleted = false;
                    continue;
                }
                // Completing a key event in a theme's last stage raises the cap to the next
                // difficulty: in theme 0 it becomes 1, so events of difficulty 1 may open wherever
                // they are also reachable.
                if (level.IsKeyEvent() && s == stages - 1)
                    totals.nDifficultyCap = std::max(totals.nDifficultyCap, t + 1);
                // In theme 2 the last stage but one is enough as well: with 5 stages, a key event
                // in stage 3 already gives a cap of 3.
                if (level.IsKeyEvent() && t == kExtremeUnlockTheme && s >= stages - 2)
                    totals.nDifficultyCap = std::max(totals.nDifficultyCap, 3);
                totals.nComboRush += level.m_nTargetType == kComboRush ? 1 : 0;
                totals.nHardMasterShots +=
                    level.m_nTargetType == kMasterShots && level.m_nDifficulty > 1 ? 1 : 0;
                totals.nThreeStarMasterShots += level.m_nTargetType == kMasterShots && record->Star3 ? 1 : 0;
                for (int k = 0; k < CGameLevelData::kTrophySlots; ++k)
                    totals.nTrophies += record->Trophy[k] ? 1 : 0;
                // Each star pays its own share: with 10, 20 and 30 on offer, stars 1 and 3 give
                // 40. An event completed by its flag alone adds nothing.
                m_nRankPoints += level.m_nRankEarned[0] * (record->Star1 ? 1 : 0) +
                                 level.m_nRankEarned[1] * (record->Star2 ? 1 : 0) +
                                 level.m_nRankEarned[2] * (record->Star3 ? 1 : 0);
            }
        }
    }

    // Second walk: which events are open, the flags of stages and themes, and the notices of what
    // opened since the last walk.
    int result = 0;
    // This needs the finished first walk, because the cap may come from a theme later than the
    // event it opens.
    for (int t = 0; t < m_Themes.GetSize(); ++t)
    {
        CGameTheme& themeRecord = *m_Themes[t];
        // Completed and locked are both assumed, then disproved event by event; a stage or theme
        // without events keeps both.
        themeRecord.m_bCompleted = 1;
        themeRecord.m_bLocked = 1;
        themeRecord.m_bHasOpenEvents = 0;
        for (int s = 0; s < themeRecord.m_Stages.GetSize(); ++s)
        {
            CGameStage& stageRecord = *themeRecord.m_Stages[s];
            stageRecord.m_bLocked = 1;
            stageRecord.m_bCompleted = 1;
            stageRecord.m_bHasOpenEvents = 0;
            for (int e = 0; e < stageRecord.m_Events.GetSize(); ++e)
            {
                CGameLevelData& level = *stageRecord.m_Events[e];
                CUserLevelPerformance* record = RecordOf(profile, t, s, e);
                if (record && record->Star1)
                    record->Complete = 1;
                const bool companion = level.IsCompanionEvent() != 0;
                bool reachable = false;
                if (e > 0)
                {
                    // A companion event opens along with its predecessor, while any other waits
                    // until the predecessor is completed.
                    reachable = companion ? !stageRecord.m_Events[e - 1]->m_bLocked
                                          : IsCompleted(RecordOf(profile, t, s, e - 1));
                }
                else if (s > 0)
                    reachable = HasOpenKeyEvent(profile, *themeRecord.m_Stages[s - 1], t, s - 1, companion);
                else if (t > 0)
                {
                    const CGameTheme& previous = *m_Themes[t - 1];
                    const int last = previous.m_Stages.GetSize() - 1;
                    // An empty previous theme has last = -1 and keeps this event closed.
                    reachable = last >= 0 &&
                                HasOpenKeyEvent(profile, *previous.m_Stages[last], t - 1, last, companion);
                }
                else
                    reachable = true;

                // Completion does not exempt an event: one that is out of reach or above the cap
                // is locked again and leaves its stage and theme incomplete.
                if (!reachable || level.m_nDifficulty > totals.nDifficultyCap)
                {
                    themeRecord.m_bCompleted = stageRecord.m_bCompleted = 0;
                    level.m_bLocked = 1;
                    level.m_bOpen = 0;
                    continue;
                }
                const bool completed = IsCompleted(record);
                if (!completed)
                {
                    themeRecord.m_bCompleted = stageRecord.m_bCompleted = 0;
                    themeRecord.m_bHasOpenEvents = stageRecord.m_bHasOpenEvents = 1;
                }
                level.m_bOpen = completed ? 0 : 1;
                // The event's flag still holds the previous call's result, so this catches the
                // change from locked to open and must come before the flag is cleared below.
                if (level.m_bLocked)
                {
                    // The theme's flag was reset to 1 in this walk, so it is still set only at the
                    // theme's first open event; later events in the theme raise no second notice.
                    // The stage check below works the same way.
                    if (themeRecord.m_bLocked && (t == 1 || t == 2))
                    {
                        if (m_pGameMenu)
                            m_pGameMenu->SetNewlyUnlockedTheme(t);
                        if (profile)
                            profile->AddUnlockEvent(t == 1 ? kNoticeSecondTheme : kNoticeThirdTheme, -1, -1);
                    }
                    if (stageRecord.m_bLocked && profile)
                    {
                        profile->AddUnlockEvent(kNoticeStage, -1, -1);
                        profile->AddUnlockEvent(kNoticeStageIndex, t, s);
                    }
                    for (const TAbilityNotice& ability : kAbilityNotices)
                    {
                        if (ability.nAbility != level.m_nAbilityUnlock || !profile)
                            continue;
                        // Ability 11 is announced only if the event is already completed when it
                        // opens.
                        if (ability.nAbility != kBallisticAbility || completed)
                            profile->AddUnlockEvent(ability.nNotice, -1, -1);
                    }
                    result = 1;
                }
                level.m_bLocked = 0;
                stageRecord.m_bLocked = 0;
                themeRecord.m_bLocked = 0;
            }
        }
    }

    // An empty catalogue completes nothing.
    if (totals.nEvents > 0 && totals.bAllEasyCompleted)
        AwardAchievementOnce(kAchievementTalent);
    if (totals.nComboRush > kAchievementCount)
        AwardAchievementOnce(kAchievementComboNator);
    if (totals.nHardMasterShots > kAchievementCount)
        AwardAchievementOnce(kAchievementHardBall);
    if (totals.nThreeStarMasterShots > kAchievementCount)
        AwardAchievementOnce(kAchievementZenMaster);
    if (totals.nTrophies > kTrophyBoxCount)
        AwardAchievementOnce(kAchievementTrophyBox);
    if (totals.nEvents > 0 && totals.bAllCompleted)
        AwardAchievementOnce(kAchievementFirstPass);

    SelectTheme(theme);
    SelectStage(stage);
    SelectEvent(event);
    // Comes after the second walk, which may have set Complete on records that had only their
    // first star.
    if (profile)
        profile->RecalculateProgress(0);
    // 1 if at least one event went from locked to open in this call, otherwise 0.
    return result;
}
