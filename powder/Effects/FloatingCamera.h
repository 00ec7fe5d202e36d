#pragma once

class CPowderGroup;

// The level's floating camera as far as the level world calls it so far; built with the visual
// effects.
class CFloatingCamera
{
public:
    CFloatingCamera() = default;
    virtual ~CFloatingCamera() = default;
    CFloatingCamera(const CFloatingCamera&) = delete;
    CFloatingCamera& operator=(const CFloatingCamera&) = delete;

    // Picks a new drift offset.
    void RandomizeDrift();
    // Forgets a group that leaves the scene (stops following it).
    void OnGroupRemoved(CPowderGroup* pGroup);
    void ReleaseTarget();
    // A shake of the view: strength, seconds, oscillations and kind.
    void Shake(float fStrength, float fSeconds, int nOscillations, int nKind);
};
