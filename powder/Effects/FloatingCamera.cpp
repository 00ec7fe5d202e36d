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

void CFloatingCamera::Shake(float, float, int, int)
{
    NOT_BUILT_YET("CFloatingCamera::Shake");
}
