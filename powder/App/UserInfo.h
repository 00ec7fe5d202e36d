#pragma once

#include "powder/App/UserInformation.h"
#include "powder/App/UserPerformanceRecords.h"

#include <memory>
#include <vector>

// The game manager's own player profile, kept in memory: records of every theme, stage and event
// made as the catalogue selects them, the queued unlock notices, the achievements awarded this run
// and the stunt and pod totals. Nothing is read or written on disk yet, so every run starts a fresh
// profile: Load rebuilds the catalogue for it and recomputes the progress, as it does for a save
// that cannot be used.
class CUserInformation : public IUserInformation
{
public:
    static constexpr int kAchievementCount = 24;
    static constexpr int kStuntTypeCount = 17;
    // RemoveUnlockEventsOfType with this kind drops every notice.
    static constexpr int kEveryUnlockKind = 12;

    void IncrementMammothCount() override { ++m_nMammothCount; }
    void AwardAchievementOnce(int nIndex) override;
    void Load() override;
    void RemoveUnlockEventsOfType(int nKind) override;
    void RecalculateProgress(int bFull) override;
    CUserLevelPerformance* GetCurrentLevelRecord() override { return m_pCurrentLevel; }
    void SelectTheme(int nIndex) override;
    void SelectStage(int nIndex) override;
    void SelectLevel(int nIndex) override;
    CUserLevelPerformance* FindLevelRecord(int nTheme, int nStage, int nLevel) override;
    void AddUnlockEvent(int nKind, int nTheme, int nStage) override;
    void RecountStars() override;
    bool HasStunt(int) const override { return true; }
    int CountStunt(int nStuntType) override;
    void CountPod() override { ++m_nPods; }
    void CheckMilestoneAchievements() override {}

    // Forgets every record, notice and total: a fresh profile.
    void Reset();

    const std::vector<TUnlockEvent>& GetUnlockEvents() const { return m_UnlockEvents; }
    // The achievements in the order they were awarded.
    const std::vector<int>& GetAwardedAchievements() const { return m_Awarded; }
    CUserThemePerformance* GetThemeRecord(int nTheme) const;

    // Totals over the catalogue, from RecalculateProgress and RecountStars.
    int m_nCompletedLevels = 0;
    int m_nStars = 0;
    int m_nStarsPossible = 0;
    int m_nTrophies = 0;
    int m_nTrophiesPossible = 0;
    int m_nMammothCount = 0;
    int m_nPods = 0;
    int m_nStunts = 0;
    int m_anStuntCounts[kStuntTypeCount] = {};

private:
    std::vector<std::unique_ptr<CUserThemePerformance>> m_Themes;
    CUserThemePerformance* m_pCurrentTheme = nullptr;
    CUserStagePerformance* m_pCurrentStage = nullptr;
    CUserLevelPerformance* m_pCurrentLevel = nullptr;
    std::vector<TUnlockEvent> m_UnlockEvents;
    std::vector<int> m_Awarded;
    bool m_abAwarded[kAchievementCount] = {};
};
