#pragma once

#include "powder/Effects/FloatingCamera.h"

#include <string>
#include <vector>

// A camera for tests: notes each call as text ("shake 9 0.4 2 1", "follow 3", "release", "drift",
// "removed", "action 1", "final shot", "round reset") and follows the group it is told to follow. Its mode,
// mode clock and whether an action camera started recently are what the test sets.
class CRecordingCamera final : public CFloatingCamera
{
public:
    void RandomizeDrift() override { m_Calls.push_back("drift"); }
    void ResetForRound() override { m_Calls.push_back("round reset"); }
    void OnGroupRemoved(CPowderGroup* pGroup) override;
    void ReleaseTarget() override;
    void FollowGroup(CPowderGroup* pGroup, float fSeconds) override;
    void AddShake(float fStrength, float fSeconds, int nOscillations, int nKind) override;
    void StartActionCam(CPowderGroup* pGroup, int nKind) override;
    void StartFinalShotCam(CPowderGroup* pGroup) override;
    bool IsActionCamRecent() const override { return m_bActionCamRecent; }
    int GetMode() const override { return m_nMode; }
    float GetModeClock() const override { return m_fModeClock; }
    void FocusOnSprite(CTempSprite* pSprite) override;
    float GetOrbitReach() const override { return m_fOrbitReach; }
    void SetOrbitDistance(float fDistance) override;
    bool IsInSpecialMode() const override { return m_bSpecialMode; }

    int CountOf(const std::string& prefix) const;

    std::vector<std::string> m_Calls;
    // The groups the action and final-shot cameras were started on, in order.
    std::vector<CPowderGroup*> m_ShotGroups;
    int m_nMode = 0;
    float m_fModeClock = 0.0f;
    bool m_bActionCamRecent = false;
    float m_fOrbitReach = 0.0f;
    bool m_bSpecialMode = false;
    CTempSprite* m_pFocus = nullptr;
};
