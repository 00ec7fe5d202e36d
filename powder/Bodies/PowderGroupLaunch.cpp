#include "powder/Bodies/PowderGroup.h"

void CPowderGroup::Launch(const D3DXVECTOR2&, int)
{
    // Placeholder while the group-life change is written in parallel.
}

void CPowderGroup::BeginAim()
{
    // Placeholder while the group-life change is written in parallel.
}

void CPowderGroup::ResetActionMode()
{
    // Placeholder while the group-life change is written in parallel.
}

void CPowderGroup::Say(const char*, float)
{
    // Placeholder while the group-life change is written in parallel.
}

void CPowderGroup::OnExplosion(CPowderBall*)
{
    // Placeholder while the group-life change is written in parallel.
}
