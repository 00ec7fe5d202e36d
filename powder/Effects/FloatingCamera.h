#pragma once

class CPowderGroup;

// The level's floating camera as far as the level world calls it so far; built with the visual
// effects. The calls are virtual so that tests can note what the game asked of the camera.
class CFloatingCamera
{
public:
    CFloatingCamera() = default;
    virtual ~CFloatingCamera() = default;
    CFloatingCamera(const CFloatingCamera&) = delete;
    CFloatingCamera& operator=(const CFloatingCamera&) = delete;

    // Picks a new drift offset.
    virtual void RandomizeDrift();
    // Forgets a group that leaves the scene (stops following it).
    virtual void OnGroupRemoved(CPowderGroup* pGroup);
    // Stops following the group it follows.
    virtual void ReleaseTarget();
    // Follows the group for the given seconds.
    virtual void FollowGroup(CPowderGroup* pGroup, float fSeconds);
    // A shake of the view: strength, seconds, oscillations and kind.
    virtual void AddShake(float fStrength, float fSeconds, int nOscillations, int nKind);

    bool IsFollowing(const CPowderGroup* pGroup) const { return pGroup && m_pTarget == pGroup; }

protected:
    // The group the camera follows; null when none.
    CPowderGroup* m_pTarget = nullptr;
};
