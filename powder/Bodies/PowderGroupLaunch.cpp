#include "powder/Bodies/PowderGroup.h"

#include "powder/NotBuiltYet.h"

void CPowderGroup::Launch(const D3DXVECTOR2&, int)
{
    NOT_BUILT_YET("CPowderGroup::Launch");
}

void CPowderGroup::BeginAim()
{
    NOT_BUILT_YET("CPowderGroup::BeginAim");
}

void CPowderGroup::ResetActionMode()
{
    NOT_BUILT_YET("CPowderGroup::ResetActionMode");
}

void CPowderGroup::Say(const char*, float)
{
    NOT_BUILT_YET("CPowderGroup::Say");
}

void CPowderGroup::OnExplosion(CPowderBall*)
{
    NOT_BUILT_YET("CPowderGroup::OnExplosion");
}
