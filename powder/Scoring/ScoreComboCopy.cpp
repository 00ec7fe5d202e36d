// The checkpoint's copy of a tracker.
#include "powder/Scoring/ScoreCombo.h"

namespace
{
// Resizes the target and assigns each element to the same index, so whatever the target held
// before is replaced.
template <typename T> void CopyElements(DynArray<T>& to, const DynArray<T>& from)
{
    to.Resize(from.GetSize());
    for (int i = 0; i < from.GetSize(); ++i)
        to[i] = from[i];
}
} // namespace

// Members are copied by hand, so a new state member needs a line here. Displayers are left out
// because the destructor deletes them, and sharing the pointers would delete them twice. The pop
// candidate list is left out too: it is scratch space that RegisterPop passes to Collect for each
// pop.
void CScoreCombo::CopyStateFrom(const CScoreCombo& other)
{
    if (&other == this)
        return;
    CopyElements(m_ScoreMoves, other.m_ScoreMoves);
    CopyElements(m_Stunts, other.m_Stunts);
    m_nMovePoints = other.m_nMovePoints;
    m_nComboCount = other.m_nComboCount;
    m_fCreatedAt = other.m_fCreatedAt;
    m_fLatestEvent = other.m_fLatestEvent;
    m_fComboTime = other.m_fComboTime;
    m_fDisplaySize = other.m_fDisplaySize;
    m_bWarningPlayed = other.m_bWarningPlayed;
    m_bComboRush = other.m_bComboRush;
    m_vLastMovePosition = other.m_vLastMovePosition;
    m_bForceCelebration = other.m_bForceCelebration;
    m_bComboActive = other.m_bComboActive;
    m_nStuntsPerformed = other.m_nStuntsPerformed;
    m_nMidAirActions = other.m_nMidAirActions;
    m_nPops = other.m_nPops;
    m_fLastPopTime = other.m_fLastPopTime;
    m_vLastPopPosition = other.m_vLastPopPosition;
    m_fComboBar = other.m_fComboBar;
    // The index names stunts by their place, which the copy keeps.
    m_OpenIndex = other.m_OpenIndex;
}
