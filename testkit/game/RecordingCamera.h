#pragma once

#include "powder/Effects/FloatingCamera.h"

#include <string>
#include <vector>

// A camera for tests: notes each call as text ("shake 9 0.4 2 1", "follow 3", "release", "drift",
// "removed") and follows the group it is told to follow.
class CRecordingCamera final : public CFloatingCamera
{
public:
    void RandomizeDrift() override { m_Calls.push_back("drift"); }
    void OnGroupRemoved(CPowderGroup* pGroup) override;
    void ReleaseTarget() override;
    void FollowGroup(CPowderGroup* pGroup, float fSeconds) override;
    void AddShake(float fStrength, float fSeconds, int nOscillations, int nKind) override;

    int CountOf(const std::string& prefix) const;

    std::vector<std::string> m_Calls;
};
