#include "powder/Bodies/PowderGroup.h"

void CPowderGroup::RestartNudgeWatch()
{
    m_vNudgeVelocity = m_vVelocity;
    m_vNudgeCentre = m_vCentre;
    m_nSelection = 0;
    m_fNudgeContactTime = 0.0f;
}
