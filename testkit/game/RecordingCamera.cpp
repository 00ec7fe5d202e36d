/*
 * Turns camera calls into lines of text in m_Calls and keeps the followed group and focused
 * sprite, without moving a camera. Floats go through a stream so that 3.0 reads "3", where
 * std::to_string would give "3.000000".
 */
#include "testkit/game/RecordingCamera.h"

#include <sstream>
#include <string>

CPowderGroup* CRecordingCamera::OnGroupRemoved(CPowderGroup* pGroup)
{
    m_Calls.push_back("removed");
    // The target from before the call is returned even when another group was removed; only a
    // match clears it.
    CPowderGroup* pPrevious = m_pTarget;
    if (m_pTarget == pGroup)
        m_pTarget = nullptr;
    return pPrevious;
}

void CRecordingCamera::ReleaseTarget()
{
    m_Calls.push_back("release");
    m_pTarget = nullptr;
}

void CRecordingCamera::FollowGroup(CPowderGroup* pGroup, float fSeconds)
{
    std::ostringstream text;
    text << "follow " << fSeconds;
    m_Calls.push_back(text.str());
    m_pTarget = pGroup;
}

void CRecordingCamera::AddShake(float fStrength, float fSeconds, int nOscillations, int nKind)
{
    std::ostringstream text;
    text << "shake " << fStrength << ' ' << fSeconds << ' ' << nOscillations << ' ' << nKind;
    m_Calls.push_back(text.str());
}

void CRecordingCamera::StartActionCam(CPowderGroup* pGroup, int nKind)
{
    m_Calls.push_back("action " + std::to_string(nKind));
    // The group is noted but does not become the target, which FollowGroup() sets.
    m_ShotGroups.push_back(pGroup);
}

void CRecordingCamera::StartFinalShotCam(CPowderGroup* pGroup)
{
    m_Calls.push_back("final shot");
    m_ShotGroups.push_back(pGroup);
}

int CRecordingCamera::CountOf(const std::string& prefix) const
{
    int n = 0;
    // Searching backwards from position 0 tests only the start, so "restart" counts both "restart
    // reset" and "restarted".
    for (const std::string& call : m_Calls)
        n += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

void CRecordingCamera::FocusOnSprite(CTempSprite* pSprite)
{
    m_Calls.push_back("focus");
    m_pFocus = pSprite;
}

void CRecordingCamera::SetOrbitDistance(float fDistance)
{
    std::ostringstream text;
    text << "orbit " << fDistance;
    m_Calls.push_back(text.str());
}

void CRecordingCamera::AimAtFocusSprite(float d, float)
{
    std::ostringstream text;
    text << "aim sprite " << d;
    m_Calls.push_back(text.str());
}
