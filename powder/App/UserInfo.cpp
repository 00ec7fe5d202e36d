/*
 * Keeps the profile's tree of theme, stage and level records together with its counters, flags,
 * unlock notices and achievement awards. Selection works top down: a theme must be current before
 * a stage can be, and a stage before a level, and each selection makes the records it lacks, while
 * the Get and Find lookups make nothing. Counting and awarding are separate steps: the milestone
 * check reads totals that earlier calls raised. Awards pass through one gate, which asks the scene
 * about clip playback and then hands over to the user manager. The global manager and scene may be
 * null, so they are tested before use.
 */
#include "powder/App/UserInfo.h"

#include "powder/App/Achievements.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/UserManager.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{

constexpr char kXmlFileName[] = "SaveGame.XML";
constexpr std::uint32_t kMammothsForAchievement = 19;
constexpr int kComboRushEvent = 50;
constexpr int kChainsDifficulty = 2;

// A total and the achievement it earns; CheckMilestoneAchievements compares with at-or-past, so
// nTotal itself already counts.
struct TMilestone
{
    std::uint32_t nTotal;
    int nAchievement;
};
constexpr TMilestone kStuntMilestones[] = {{500, kAchievement500Stunts}, {5000, kAchievement5000Stunts}};
constexpr TMilestone kPodMilestones[] = {{1000, kAchievement1000Pods}, {10000, kAchievement10000Pods}};

// The record [index] of a list, made (with every record before it) when it is missing; the one made
// last for the index is named after it. Null for a negative index.
template <typename T> T* SelectRecord(std::vector<std::unique_ptr<T>>& records, int index)
{
    if (index < 0)
        return nullptr;
    if (index >= static_cast<int>(records.size()))
    {
        // With 2 records and index 4 this makes records 2, 3 and 4, and only record 4 gets a name,
        // "_4". The vector may move its pointers as it grows, but the records stay where they are,
        // so a current record pointer into the same list remains valid.
        while (static_cast<int>(records.size()) <= index)
            records.push_back(std::make_unique<T>());
        char name[16];
        std::snprintf(name, sizeof name, "%d", index);
        SetRecordName(records.back()->m_strName, name);
    }
    return records[static_cast<std::size_t>(index)].get();
}

// The lookup that never grows the list: null for a negative index or one past the end.
template <typename T> T* ExistingRecord(const std::vector<std::unique_ptr<T>>& records, int index)
{
    return index >= 0 && index < static_cast<int>(records.size())
               ? records[static_cast<std::size_t>(index)].get()
               : nullptr;
}

// Turns any nonzero flag into 1, and gives 0 for an index outside the table, so callers need no
// range check.
template <typename T, int N> int FlagAt(const T (&flags)[N], int index)
{
    return index >= 0 && index < N && flags[index] ? 1 : 0;
}

} // namespace

// Makes the name start with an underscore and hold no spaces: "Big Air" becomes "_Big_Air", "_x"
// stays as it is, and null or empty text gives "_".
void SetRecordName(String& name, const char* pszText)
{
    std::string text = pszText ? pszText : "";
    if (text.empty() || text[0] != '_')
        text = "_" + text;
    std::replace(text.begin(), text.end(), ' ', '_');
    name = text.c_str();
}

CUserInformation::CUserInformation()
{
    Reset();
    ResetClipSharing();
}

// The awarded flags also survive this, so a fresh profile does not repeat an award within the run;
// ResetAchievementFlags clears them.
void CUserInformation::Reset()
{
    XmlFileName = kXmlFileName;
    CurrentThemeIndex = CurrentStageIndex = CurrentLevelIndex = -1;
    // These point into the records that Themes owns, which the clear at the end destroys, so they
    // must not outlive it.
    CurrentThemeRecord = nullptr;
    CurrentStageRecord = nullptr;
    CurrentLevelRecord = nullptr;
    std::fill(std::begin(HasStuntFlags), std::end(HasStuntFlags), 0);
    std::fill(std::begin(HasTalentFlags), std::end(HasTalentFlags), 0);
    std::fill(std::begin(SawBIGB), std::end(SawBIGB), 0);
    std::fill(std::begin(SawInfoBB), std::end(SawInfoBB), 0);
    std::fill(std::begin(StuntCount), std::end(StuntCount), 0u);
    BestAllTimeCombo = ProgressPoints = TotalScore = TotalBombs = TotalStunts = 0;
    Themes.clear();
}

// A new theme or stage drops the selection below it: a level of another stage is never current.
void CUserInformation::SelectTheme(int nIndex)
{
    CurrentThemeRecord = SelectRecord(Themes, nIndex);
    // Index and pointer change together: -1 goes with null. A negative index therefore deselects
    // the theme.
    CurrentThemeIndex = CurrentThemeRecord ? nIndex : -1;
    CurrentStageRecord = nullptr;
    CurrentLevelRecord = nullptr;
    CurrentStageIndex = CurrentLevelIndex = -1;
}

void CUserInformation::SelectStage(int nIndex)
{
    // Without a current theme the call changes nothing, so SelectTheme has to come first.
    if (!CurrentThemeRecord)
        return;
    CurrentStageRecord = SelectRecord(CurrentThemeRecord->m_Stages, nIndex);
    CurrentStageIndex = CurrentStageRecord ? nIndex : -1;
    CurrentLevelRecord = nullptr;
    CurrentLevelIndex = -1;
}

void CUserInformation::SelectLevel(int nIndex)
{
    if (!CurrentThemeRecord || !CurrentStageRecord)
        return;
    CurrentLevelRecord = SelectRecord(CurrentStageRecord->m_Levels, nIndex);
    CurrentLevelIndex = CurrentLevelRecord ? nIndex : -1;
}

CUserThemePerformance* CUserInformation::GetThemeRecord(int nTheme) const
{
    return ExistingRecord(Themes, nTheme);
}

CUserStagePerformance* CUserInformation::GetStageRecord(int nTheme, int nStage) const
{
    const CUserThemePerformance* theme = GetThemeRecord(nTheme);
    return theme ? ExistingRecord(theme->m_Stages, nStage) : nullptr;
}

CUserLevelPerformance* CUserInformation::FindLevelRecord(int nTheme, int nStage, int nLevel)
{
    const CUserStagePerformance* stage = GetStageRecord(nTheme, nStage);
    return stage ? ExistingRecord(stage->m_Levels, nLevel) : nullptr;
}

bool CUserInformation::HasUnlockEvent(const TUnlockEvent& event) const
{
    return std::find(UnlockEvents.begin(), UnlockEvents.end(), event) != UnlockEvents.end();
}

void CUserInformation::AddUnlockEvent(const TUnlockEvent& event)
{
    // Keeps equal notices out, so that removing the first match removes the notice altogether.
    if (!HasUnlockEvent(event))
        UnlockEvents.push_back(event);
}

bool CUserInformation::RemoveUnlockEvent(const TUnlockEvent& event)
{
    const auto found = std::find(UnlockEvents.begin(), UnlockEvents.end(), event);
    if (found == UnlockEvents.end())
        return false;
    UnlockEvents.erase(found);
    return true;
}

void CUserInformation::RemoveUnlockEventsOfType(int nKind)
{
    // The wildcard kind is tested first, so a notice of kind 12 could not be dropped on its own.
    if (nKind == kEveryUnlockKind)
        UnlockEvents.clear();
    else
        std::erase_if(UnlockEvents, [nKind](const TUnlockEvent& notice) { return notice.nKind == nKind; });
    // Done for every kind, even when no notice matched: the menu may hold a pending notification
    // of its own.
    if (gGlobalGameManager && gGlobalGameManager->m_pGameMenu)
        gGlobalGameManager->m_pGameMenu->ClearPendingNotification();
}

int CUserInformation::GetSawBIGB(int nIndex) const
{
    return FlagAt(SawBIGB, nIndex);
}

int CUserInformation::GetSawInfoBB(int nIndex) const
{
    return FlagAt(SawInfoBB, nIndex);
}

int CUserInformation::HasTalent(int nIndex) const
{
    return FlagAt(HasTalentFlags, nIndex);
}

void CUserInformation::GrantTalent(int nIndex)
{
    if (nIndex >= 0 && nIndex < kTalents)
        HasTalentFlags[nIndex] = 1;
}

bool CUserInformation::HasStunt(int nStuntType) const
{
    return FlagAt(HasStuntFlags, nStuntType) != 0;
}

// The gate every award goes through: once per run, never while a clip plays back.
void CUserInformation::AwardAchievementOnce(int nIndex)
{
    // Tested before the flag is set, so a playback does not use up the award for a later real run.
    if (gGlobalPointerToScene && gGlobalPointerToScene->IsClipPlayback())
        return;
    // An index outside the flag table has no once-per-run memory and goes to the user manager at
    // each call.
    if (nIndex >= 0 && nIndex < kAchievementFlags)
    {
        if (m_abAwarded[nIndex])
            return;
        m_abAwarded[nIndex] = true;
    }
    if (IUserManager* users = GetUserManager())
        users->AwardAchievement(nIndex);
}

void CUserInformation::ResetAchievementFlags()
{
    std::fill(std::begin(m_abAwarded), std::end(m_abAwarded), false);
}

void CUserInformation::IncrementMammothCount()
{
    ++MammothCount;
    // The test is strictly greater, so the 20th mammoth is the first to earn it.
    if (MammothCount > kMammothsForAchievement)
        AwardAchievementOnce(kAchievementMammothTamer);
}

int CUserInformation::CountStunt(int nStuntType)
{
    // A type outside the table still raises the total but returns 0; a known type returns its new
    // count, 1 for the first.
    ++TotalStunts;
    if (nStuntType < 0 || nStuntType >= kStuntTypes)
        return 0;
    return static_cast<int>(++StuntCount[nStuntType]);
}

void CUserInformation::CountPod()
{
    ++TotalBombs;
}

// The totals count every stunt and pod as it happens, so a milestone is reached when the total is at
// or past it, however it got there.
void CUserInformation::CheckMilestoneAchievements()
{
    // Each reached milestone is offered again at every call, and the gate drops the repeats. A
    // total of 5200 stunts offers both the 500 and the 5000 award.
    for (const TMilestone& milestone : kStuntMilestones)
    {
        if (TotalStunts >= milestone.nTotal)
            AwardAchievementOnce(milestone.nAchievement);
    }
    for (const TMilestone& milestone : kPodMilestones)
    {
        if (TotalBombs >= milestone.nTotal)
            AwardAchievementOnce(milestone.nAchievement);
    }
}

void CUserInformation::CheckChainsAchievement()
{
    // Level stays null without a manager, and the condition below then fails instead of reading
    // through it.
    const CGameLevelData* level = gGlobalGameManager ? gGlobalGameManager->GetCurrentLevelData() : nullptr;
    if (gGlobalPointerToScene && gGlobalPointerToScene->m_bFirstCombo && level &&
        level->m_nTargetType == kComboRushEvent && level->m_nDifficulty >= kChainsDifficulty)
        AwardAchievementOnce(kAchievementChainsAddiction);
}
