#include "powder/Effects/FloatingCamera.h"

#include "powder/NotBuiltYet.h"

void CFloatingCamera::RandomizeDrift()
{
    NOT_BUILT_YET("CFloatingCamera::RandomizeDrift");
}

void CFloatingCamera::OnGroupRemoved(CPowderGroup*)
{
    NOT_BUILT_YET("CFloatingCamera::OnGroupRemoved");
}

void CFloatingCamera::ReleaseTarget()
{
    NOT_BUILT_YET("CFloatingCamera::ReleaseTarget");
}

void CFloatingCamera::FollowGroup(CPowderGroup*, float)
{
    NOT_BUILT_YET("CFloatingCamera::FollowGroup");
}

void CFloatingCamera::AddShake(float, float, int, int)
{
    NOT_BUILT_YET("CFloatingCamera::AddShake");
}
