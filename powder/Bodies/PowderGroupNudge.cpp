/*
 * Stores the group's current velocity and centre and starts its contact time from zero.
 */
#include "powder/Bodies/PowderGroup.h"

void CPowderGroup::RestartNudgeWatch()
{
    TakeNudgeSnapshot();
    m_nSelection = NUDGE_FREE;
    m_fNudgeContactTime = 0.0f;
}

void CPowderGroup::TakeNudgeSnapshot()
{
    m_vNudgeVelocity = m_vVelocity;
    m_vNudgeCentre = m_vCentre;
}
