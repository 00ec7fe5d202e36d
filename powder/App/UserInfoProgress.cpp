/*
 * Derives progress points, talents, stunt flags and star counts from the level records, so none of
 * them has to be adjusted by hand when a record changes. RecalculateProgress walks the catalogue,
 * adds records the profile lacks, and then runs DeriveStuntFlags, RecountStars and the rank bar
 * refresh. ResetProgress and UnlockAll rewrite the level records directly and rely on that same
 * recalculation to bring the derived figures into line.
 */
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/GameTheme.h"
#include "powder/App/UserInfo.h"
#include "powder/App/UserManager.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

// Must equal the sum of the three star values (10 + 5 + 5), or a stage with every star could not
// reach its possible points.
constexpr std::uint32_t kPointsPerEvent = 20;
constexpr std::uint32_t kPointsPerTrophy = 5;
constexpr std::uint32_t kPointsStar1 = 10;
constexpr std::uint32_t kPointsStar2 = 5;
constexpr std::uint32_t kPointsStar3 = 5;
constexpr std::uint32_t kStarsPerLevel = 3;
// The least BestScore a level has after a reset keeps it or the developer unlock opens it.
constexpr std::uint32_t kPlayedScore = 1000;
// The big billboard the developer unlock leaves unseen.
constexpr int kUnseenBigBillboard = 13;
// The stunt type each talent opens (talents 0, 1 and 4 open none); stunt type 0 is always open.
struct TStuntTalent
{
    int nStuntType;
    int nTalent;
};
constexpr TStuntTalent kStuntTalents[] = {{1, 3}, {2, 5}, {3, 10}, {4, 6}, {5, 9},
                                          {6, 2}, {7, 7}, {8, 8},  {9, 11}};

// The record of a catalogue entry, made when missing (named as selection names it) without changing
// the selection.
template <typename T> T& RecordAt(std::vector<std::unique_ptr<T>>& records, int index)
{
    // With 2 records and index 4, records 2 and 3 are added without a name and record 4 is named
    // "4". An index already present adds nothing and keeps its name. The records live on the heap,
    // so references returned earlier survive the vector's growth.
    while (static_cast<int>(records.size()) <= index)
    {
        records.push_back(std::make_unique<T>());
        if (static_cast<int>(records.size()) == index + 1)
        {
            char name[16];
            std::snprintf(name, sizeof name, "%d", index);
            SetRecordName(records.back()->m_strName, name);
        }
    }
    return *records[static_cast<std::size_t>(index)];
}

// Null when the catalogue has no such event, which can happen because callers index by the
// profile's records. Only upper bounds are tested, so the indexes must not be negative.
const CGameLevelData* CatalogueEvent(int t, int s, int e)
{
    const CGameManager* manager = gGlobalGameManager;
    if (!manager || t >= manager->m_Themes.GetSize())
        return nullptr;
    const CGameTheme* theme = manager->m_Themes[t];
    if (s >= theme->m_Stages.GetSize())
        return nullptr;
    const CGameStage* stage = theme->m_Stages[s];
    return e < stage->m_Events.GetSize() ? stage->m_Events[e] : nullptr;
}

bool HasTrophySlot(const CGameLevelData* event, int slot)
{
    return event && event->m_nTrophyType[slot] != 0;
}

// Every level record of the profile in catalogue order, with its theme, stage and event index.
void ForEachLevel(std::vector<std::unique_ptr<CUserThemePerformance>>& themes,
                  const std::function<void(CUserLevelPerformance&, int, int, int)>& visit)
{
    for (std::size_t t = 0; t < themes.size(); ++t)
    {
        for (std::size_t s = 0; s < themes[t]->m_Stages.size(); ++s)
        {
            CUserStagePerformance& stage = *themes[t]->m_Stages[s];
            for (std::size_t e = 0; e < stage.m_Levels.size(); ++e)
                visit(*stage.m_Levels[e], static_cast<int>(t), static_cast<int>(s), static_cast<int>(e));
        }
    }
}

void RefreshRankBar()
{
    if (gGlobalGameManager && gGlobalGameManager->m_pGameMenu)
        gGlobalGameManager->m_pGameMenu->RefreshRankBar();
}

} // namespace

// Talents open as a run from 0 to the highest ability found, not one by one. Completed events that
// unlock 2 and 5 open talents 0 to 5, and with them stunt types 0, 1, 2 and 6. The flags are
// cleared first, so a talent set by other means does not outlast this call.
void CUserInformation::RecalculateProgress(int bIncludeCurrent)
{
    std::fill(std::begin(HasTalentFlags), std::end(HasTalentFlags), 0);
    ProgressPoints = 0;
    int nHighestTalent = -1;
    const auto raiseTalent = [&nHighestTalent](int nAbility)
    {
        if (nAbility >= 0 && nAbility != CGameLevelData::kNoAbilityUnlock)
            nHighestTalent = std::max(nHighestTalent, nAbility);
    };
    const CGameManager* manager = gGlobalGameManager;
    for (int t = 0; manager && t < manager->m_Themes.GetSize(); ++t)
    {
        const CGameTheme& theme = *manager->m_Themes[t];
        CUserThemePerformance& themeRecord = RecordAt(Themes, t);
        for (int s = 0; s < theme.m_Stages.GetSize(); ++s)
        {
            const CGameStage& stage = *theme.m_Stages[s];
            CUserStagePerformance& stageRecord = RecordAt(themeRecord.m_Stages, s);
            stageRecord.ProgressPossible = 0;
            stageRecord.ProgressEarned = 0;
            for (int e = 0; e < stage.m_Events.GetSize(); ++e)
            {
                const CGameLevelData& event = *stage.m_Events[e];
                const CUserLevelPerformance& level = RecordAt(stageRecord.m_Levels, e);
                // Stars count whether or not the event is complete. Stars 1 and 2 plus one trophy
                // out of two slots earn 10 + 5 + 5 = 20 points of a possible 20 + 2 * 5 = 30.
                std::uint32_t points = (level.Star1 ? kPointsStar1 : 0) + (level.Star2 ? kPointsStar2 : 0) +
                                       (level.Star3 ? kPointsStar3 : 0);
                stageRecord.ProgressPossible += kPointsPerEvent;
                for (int k = 0; k < CGameLevelData::kTrophySlots; ++k)
                {
                    // A trophy flag in a slot the event leaves empty adds to neither sum, so
                    // earned points cannot exceed possible ones.
                    if (!HasTrophySlot(&event, k))
                        continue;
                    stageRecord.ProgressPossible += kPointsPerTrophy;
                    points += level.Trophy[k] ? kPointsPerTrophy : 0;
                }
                stageRecord.ProgressEarned += points;
                ProgressPoints += points;
                if (level.Complete)
                    raiseTalent(event.m_nAbilityUnlock);
            }
        }
    }
    // Counts the event being played before its record is marked complete.
    if (bIncludeCurrent && manager && manager->GetCurrentLevelData())
        raiseTalent(manager->GetCurrentLevelData()->m_nAbilityUnlock);
    // Content may name an ability beyond the last talent: it opens all of them.
    nHighestTalent = std::min(nHighestTalent, kTalents - 1);
    // With no ability found nHighestTalent is still -1 and nothing opens.
    for (int i = 0; i <= nHighestTalent; ++i)
        HasTalentFlags[i] = 1;
    // Has to follow the loop above, because stunt flags are read from the talent flags just set.
    DeriveStuntFlags();
    RecountStars();
    RefreshRankBar();
}

void CUserInformation::DeriveStuntFlags()
{
    std::fill(std::begin(HasStuntFlags), std::end(HasStuntFlags), 0);
    HasStuntFlags[0] = 1;
    for (const TStuntTalent& rule : kStuntTalents)
        HasStuntFlags[rule.nStuntType] = HasTalentFlags[rule.nTalent];
}

// Adds to the running counts, so ClearStarCounts must come before the first level. Each star flag
// has its own counter: a level with stars 1 and 2 raises two of them by one.
void CUserStarCounts::CountLevel(const CUserLevelPerformance& level, std::uint32_t trophySlots)
{
    StarsPossible += kStarsPerLevel;
    NumLevelsWith1Star += level.Star1 ? 1 : 0;
    NumLevelsWith2Star += level.Star2 ? 1 : 0;
    NumLevelsWith3Star += level.Star3 ? 1 : 0;
    TrophiesPossible += trophySlots;
    for (int k = 0; k < CGameLevelData::kTrophySlots; ++k)
        TrophiesWon += level.Trophy[k] ? 1 : 0;
}

// Walks the profile's records, not the catalogue; a record without a catalogue event still adds
// three possible stars but no possible trophies. Each level is counted into its stage and its
// theme, and TotalStars is rebuilt from the themes, replacing whatever MergeLevelStars had added.
void CUserInformation::RecountStars()
{
    TotalStars = 0;
    for (std::size_t t = 0; t < Themes.size(); ++t)
    {
        CUserThemePerformance& theme = *Themes[t];
        theme.ClearStarCounts();
        for (std::size_t s = 0; s < theme.m_Stages.size(); ++s)
        {
            CUserStagePerformance& stage = *theme.m_Stages[s];
            stage.ClearStarCounts();
            for (std::size_t e = 0; e < stage.m_Levels.size(); ++e)
            {
                const CGameLevelData* event =
                    CatalogueEvent(static_cast<int>(t), static_cast<int>(s), static_cast<int>(e));
                const std::uint32_t trophies =
                    event ? static_cast<std::uint32_t>(event->GetTrophyCount()) : 0;
                stage.CountLevel(*stage.m_Levels[e], trophies);
                theme.CountLevel(*stage.m_Levels[e], trophies);
            }
        }
        TotalStars += theme.GetStarsEarned();
    }
}

void CUserInformation::ResetProgress(int nCount)
{
    int nRunning = 0;
    ForEachLevel(Themes,
                 [&](CUserLevelPerformance& level, int, int, int)
                 {
                     // Counts along catalogue order across stage borders: with nCount 5 and stages
                     // of 3 events, the first stage and two events of the second are kept. Zero or
                     // a negative count keeps none.
                     if (nRunning++ < nCount)
                     {
                         // A best of 400 becomes 1000, while 2500 stays.
                         level.BestScore = std::max(level.BestScore, kPlayedScore);
                         level.LastScore = level.BestScore;
                         level.RunStar1 = level.Star1 = 1;
                         return;
                     }
                     // The name is carried over because assigning a default record would blank it.
                     String name = level.m_strName;
                     level = CUserLevelPerformance();
                     level.m_strName = name;
                 });
    for (const auto& theme : Themes)
    {
        theme->NumLevelsWith1Star = theme->NumLevelsWith2Star = theme->NumLevelsWith3Star = 0;
        // RecalculateProgress does not write Complete for themes or stages, so it has to be
        // cleared here.
        theme->Complete = 0;
        for (const auto& stage : theme->m_Stages)
        {
            stage->NumLevelsWith1Star = stage->NumLevelsWith2Star = stage->NumLevelsWith3Star = 0;
            stage->Complete = 0;
            stage->StarsPossible = kStarsPerLevel * static_cast<std::uint32_t>(stage->m_Levels.size());
        }
    }
    std::fill(std::begin(StuntCount), std::end(StuntCount), 0u);
    std::fill(std::begin(SawBIGB), std::end(SawBIGB), 0);
    std::fill(std::begin(SawInfoBB), std::end(SawInfoBB), 0);
    // Stars and progress points are rebuilt by the next call; the lifetime totals stay at zero
    // even when levels were kept.
    BestAllTimeCombo = TotalStars = ProgressPoints = TotalScore = TotalBombs = TotalStunts = MammothCount = 0;
    RecalculateProgress(0);
    if (IUserManager* users = GetUserManager())
        users->ClearAllAchievements();
    ResetAchievementFlags();
}

void CUserInformation::UnlockAll()
{
    ForEachLevel(Themes,
                 [](CUserLevelPerformance& level, int, int, int)
                 {
                     level.BestScore = std::max(level.BestScore, kPlayedScore);
                     level.LastScore = level.BestScore;
                     // Complete is what lets the recalculation below open the talents; stars 2 and
                     // 3 and the trophies stay as they were.
                     level.RunStar1 = level.Star1 = level.Complete = 1;
                 });
    std::fill(std::begin(SawBIGB), std::end(SawBIGB), 1);
    // Must come after the fill, which would set it again.
    SawBIGB[kUnseenBigBillboard] = 0;
    std::fill(std::begin(SawInfoBB), std::end(SawInfoBB), 1);
    RecalculateProgress(0);
    // Done last, so a notice queued before or during the recalculation is dropped too.
    RemoveUnlockEventsOfType(kEveryUnlockKind);
}
