#pragma once

#include "powder/Effects/FloatingCamera.h"

#include <string>
#include <vector>

// A camera for tests: notes each call as text ("shake 9 0.4 2 1", "follow 3", "release", "drift",
// "removed", "action 1", "final shot", "round reset", "restart reset", "restarted", "aim sprite 0.25",
// "focus", "orbit 350", "return")
// and follows the group it is told to follow. Its mode, mode clock and whether an action camera started
// recently are what the test sets.
class CRecordingCamera final : public CFloatingCamera
{
public:
    void RandomizeDrift() override { m_Calls.push_back("drift"); }
    void ResetForRound() override { m_Calls.push_back("round reset"); }
    CPowderGroup* OnGroupRemoved(CPowderGroup* pGroup) override;
    void ReleaseTarget() override;
    void FollowGroup(CPowderGroup* pGroup, float fSeconds) override;
    void AddShake(float fStrength, float fSeconds, int nOscillations, int nKind) override;
    void StartActionCam(CPowderGroup* pGroup, int nKind) override;
    void StartFinalShotCam(CPowderGroup* pGroup) override;
    bool IsActionCamRecent() const override { return m_bActionCamRecent; }
    int GetMode() const override { return m_nMode; }
    float GetModeClock() const override { return m_fModeClock; }
    void FocusOnSprite(CTempSprite* pSprite) override;
    // Notes the return and gives the mode the test set.
    int BeginReturn() override
    {
        m_Calls.push_back("return");
        return m_nMode;
    }
    float GetOrbitReach() const override { return m_fOrbitReach; }
    void SetOrbitDistance(float fDistance) override;
    void AimAtFocusSprite(float d, float e) override;
    bool IsInSpecialMode() const override { return m_bSpecialMode; }
    bool IsInFocusMode() const override { return m_bFocusMode; }
    float GetFocusWeight() const override { return m_fFocusWeight; }
    void ResetForRestart() override { m_Calls.push_back("restart reset"); }
    void MarkRestarted() override { m_Calls.push_back("restarted"); }

    int CountOf(const std::string& prefix) const;
    // The camera's own flag, as its final shot sets it.
    void SetFinalShotFlag(bool bFinal) { m_bFinalShot = bFinal ? 1 : 0; }

    std::vector<std::string> m_Calls;
    // The groups the action and final-shot cameras were started on, in order.
    std::vector<CPowderGroup*> m_ShotGroups;
    int m_nMode = 0;
    float m_fModeClock = 0.0f;
    bool m_bActionCamRecent = false;
    float m_fOrbitReach = 0.0f;
    bool m_bSpecialMode = false;
    bool m_bFocusMode = false;
    float m_fFocusWeight = 0.0f;
    CTempSprite* m_pFocus = nullptr;
};
