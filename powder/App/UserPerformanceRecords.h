#pragma once

#include "powder/App/UserLevelPerformance.h"

#include <memory>
#include <vector>

// The profile's record of one stage: its events' records and its star and trophy totals.
class CUserStagePerformance
{
public:
    std::vector<std::unique_ptr<CUserLevelPerformance>> m_Levels;
    int m_nStars = 0;
    int m_nStarsPossible = 0;
    int m_nTrophies = 0;
    int m_nTrophiesPossible = 0;
};

// The profile's record of one theme: its stages' records and its totals.
class CUserThemePerformance
{
public:
    std::vector<std::unique_ptr<CUserStagePerformance>> m_Stages;
    int m_nStars = 0;
    int m_nStarsPossible = 0;
    int m_nTrophies = 0;
    int m_nTrophiesPossible = 0;
};

// An unlock notice: what became available (kind 0..11) with its theme and stage, -1 when none.
struct TUnlockEvent
{
    int nKind = 0;
    int nTheme = -1;
    int nStage = -1;

    bool operator==(const TUnlockEvent&) const = default;
};
