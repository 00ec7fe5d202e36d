#include "powder/Effects/FloatingCamera.h"

#include "powder/NotBuiltYet.h"

void CFloatingCamera::RandomizeDrift()
{
    NOT_BUILT_YET("CFloatingCamera::RandomizeDrift");
}

void CFloatingCamera::ResetForRound()
{
    NOT_BUILT_YET("CFloatingCamera::ResetForRound");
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

void CFloatingCamera::StartActionCam(CPowderGroup*, int)
{
    NOT_BUILT_YET("CFloatingCamera::StartActionCam");
}

void CFloatingCamera::StartFinalShotCam(CPowderGroup*)
{
    NOT_BUILT_YET("CFloatingCamera::StartFinalShotCam");
}

bool CFloatingCamera::IsActionCamRecent() const
{
    NOT_BUILT_YET("CFloatingCamera::IsActionCamRecent");
    return false;
}

int CFloatingCamera::GetMode() const
{
    return m_nMode;
}

float CFloatingCamera::GetModeClock() const
{
    return m_fModeClock;
}

void CFloatingCamera::FocusOnSprite(CTempSprite*)
{
    NOT_BUILT_YET("CFloatingCamera::FocusOnSprite");
}

float CFloatingCamera::GetOrbitReach() const
{
    NOT_BUILT_YET("CFloatingCamera::GetOrbitReach");
    return 0.0f;
}

void CFloatingCamera::SetOrbitDistance(float)
{
    NOT_BUILT_YET("CFloatingCamera::SetOrbitDistance");
}

bool CFloatingCamera::IsInSpecialMode() const
{
    NOT_BUILT_YET("CFloatingCamera::IsInSpecialMode");
    return false;
}

bool CFloatingCamera::IsInFocusMode() const
{
    NOT_BUILT_YET("CFloatingCamera::IsInFocusMode");
    return false;
}

float CFloatingCamera::GetFocusWeight() const
{
    NOT_BUILT_YET("CFloatingCamera::GetFocusWeight");
    return 0.0f;
}

void CFloatingCamera::ResetForRestart()
{
    NOT_BUILT_YET("CFloatingCamera::ResetForRestart");
}

void CFloatingCamera::MarkRestarted()
{
    NOT_BUILT_YET("CFloatingCamera::MarkRestarted");
}
