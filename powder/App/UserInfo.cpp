#include "powder/App/UserInfo.h"

#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/GameTheme.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>

namespace
{

// The record [index] of a list, made (with every record before it) when it is missing; null for a
// negative index.
template <typename T> T* RecordAt(std::vector<std::unique_ptr<T>>& records, int index)
{
    if (index < 0)
        return nullptr;
    while (static_cast<int>(records.size()) <= index)
        records.push_back(std::make_unique<T>());
    return records[static_cast<std::size_t>(index)].get();
}

template <typename T> T* ExistingRecord(const std::vector<std::unique_ptr<T>>& records, int index)
{
    return index >= 0 && index < static_cast<int>(records.size())
               ? records[static_cast<std::size_t>(index)].get()
               : nullptr;
}

int StarsOf(const CUserLevelPerformance& record)
{
    return (record.Star1 ? 1 : 0) + (record.Star2 ? 1 : 0) + (record.Star3 ? 1 : 0);
}

int TrophiesOf(const CUserLevelPerformance& record)
{
    int count = 0;
    for (int k = 0; k < CGameLevelData::kTrophySlots; ++k)
        count += record.Trophy[k] ? 1 : 0;
    return count;
}

} // namespace

void CUserInformation::AwardAchievementOnce(int nIndex)
{
    if (nIndex < 0 || nIndex >= kAchievementCount || m_abAwarded[nIndex])
        return;
    if (gGlobalPointerToScene && gGlobalPointerToScene->IsClipPlayback())
        return;
    m_abAwarded[nIndex] = true;
    m_Awarded.push_back(nIndex);
}

// No save is read yet: every load is a fresh profile over a fresh catalogue.
void CUserInformation::Load()
{
    Reset();
    if (!gGlobalGameManager)
        return;
    gGlobalGameManager->LoadCatalogue();
    gGlobalGameManager->UpdateProgress();
}

void CUserInformation::Reset()
{
    m_Themes.clear();
    m_pCurrentTheme = nullptr;
    m_pCurrentStage = nullptr;
    m_pCurrentLevel = nullptr;
    m_UnlockEvents.clear();
    m_nCompletedLevels = 0;
    m_nStars = 0;
    m_nStarsPossible = 0;
    m_nTrophies = 0;
    m_nTrophiesPossible = 0;
}

void CUserInformation::RemoveUnlockEventsOfType(int nKind)
{
    if (nKind == kEveryUnlockKind)
        m_UnlockEvents.clear();
    else
        std::erase_if(m_UnlockEvents, [nKind](const TUnlockEvent& notice) { return notice.nKind == nKind; });
}

void CUserInformation::AddUnlockEvent(int nKind, int nTheme, int nStage)
{
    const TUnlockEvent notice{nKind, nTheme, nStage};
    if (std::find(m_UnlockEvents.begin(), m_UnlockEvents.end(), notice) == m_UnlockEvents.end())
        m_UnlockEvents.push_back(notice);
}

void CUserInformation::SelectTheme(int nIndex)
{
    m_pCurrentTheme = RecordAt(m_Themes, nIndex);
    m_pCurrentStage = nullptr;
    m_pCurrentLevel = nullptr;
}

void CUserInformation::SelectStage(int nIndex)
{
    m_pCurrentStage = m_pCurrentTheme ? RecordAt(m_pCurrentTheme->m_Stages, nIndex) : nullptr;
    m_pCurrentLevel = nullptr;
}

void CUserInformation::SelectLevel(int nIndex)
{
    m_pCurrentLevel = m_pCurrentStage ? RecordAt(m_pCurrentStage->m_Levels, nIndex) : nullptr;
}

CUserThemePerformance* CUserInformation::GetThemeRecord(int nTheme) const
{
    return ExistingRecord(m_Themes, nTheme);
}

CUserLevelPerformance* CUserInformation::FindLevelRecord(int nTheme, int nStage, int nLevel)
{
    CUserThemePerformance* theme = ExistingRecord(m_Themes, nTheme);
    CUserStagePerformance* stage = theme ? ExistingRecord(theme->m_Stages, nStage) : nullptr;
    return stage ? ExistingRecord(stage->m_Levels, nLevel) : nullptr;
}

int CUserInformation::CountStunt(int nStuntType)
{
    ++m_nStunts;
    if (nStuntType < 0 || nStuntType >= kStuntTypeCount)
        return 0;
    return ++m_anStuntCounts[nStuntType];
}

// The completed events over the catalogue; the stars and trophies follow.
void CUserInformation::RecalculateProgress(int)
{
    m_nCompletedLevels = 0;
    const CGameManager* manager = gGlobalGameManager;
    for (int t = 0; manager && t < manager->m_Themes.GetSize(); ++t)
    {
        const CGameTheme* theme = manager->m_Themes[t];
        for (int s = 0; s < theme->m_Stages.GetSize(); ++s)
        {
            for (int e = 0; e < theme->m_Stages[s]->m_Events.GetSize(); ++e)
            {
                const CUserLevelPerformance* record = FindLevelRecord(t, s, e);
                m_nCompletedLevels += record && record->Complete ? 1 : 0;
            }
        }
    }
    RecountStars();
}

// Three stars are possible per event, and each trophy the event's description names.
void CUserInformation::RecountStars()
{
    m_nStars = m_nStarsPossible = m_nTrophies = m_nTrophiesPossible = 0;
    const CGameManager* manager = gGlobalGameManager;
    for (int t = 0; manager && t < manager->m_Themes.GetSize(); ++t)
    {
        const CGameTheme* theme = manager->m_Themes[t];
        CUserThemePerformance* themeRecord = RecordAt(m_Themes, t);
        themeRecord->m_nStars = themeRecord->m_nStarsPossible = 0;
        themeRecord->m_nTrophies = themeRecord->m_nTrophiesPossible = 0;
        for (int s = 0; s < theme->m_Stages.GetSize(); ++s)
        {
            const CGameStage* stage = theme->m_Stages[s];
            CUserStagePerformance* stageRecord = RecordAt(themeRecord->m_Stages, s);
            stageRecord->m_nStars = stageRecord->m_nStarsPossible = 0;
            stageRecord->m_nTrophies = stageRecord->m_nTrophiesPossible = 0;
            for (int e = 0; e < stage->m_Events.GetSize(); ++e)
            {
                const CUserLevelPerformance* record = RecordAt(stageRecord->m_Levels, e);
                stageRecord->m_nStars += StarsOf(*record);
                stageRecord->m_nStarsPossible += 3;
                stageRecord->m_nTrophies += TrophiesOf(*record);
                stageRecord->m_nTrophiesPossible += stage->m_Events[e]->GetTrophyCount();
            }
            themeRecord->m_nStars += stageRecord->m_nStars;
            themeRecord->m_nStarsPossible += stageRecord->m_nStarsPossible;
            themeRecord->m_nTrophies += stageRecord->m_nTrophies;
            themeRecord->m_nTrophiesPossible += stageRecord->m_nTrophiesPossible;
        }
        m_nStars += themeRecord->m_nStars;
        m_nStarsPossible += themeRecord->m_nStarsPossible;
        m_nTrophies += themeRecord->m_nTrophies;
        m_nTrophiesPossible += themeRecord->m_nTrophiesPossible;
    }
}
