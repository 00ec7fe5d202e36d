#pragma once

#include "powder/Overlays/TutorialElement.h"

class CGameScene;
class CPowderGroup;

// "EnforceType" 0..12 are move rules; every other value is the catch-all kind.
inline constexpr int kLastEnforceKind = 12;
inline constexpr int kUnknownEnforceKind = 13;

// A rule with a position and a radius that pops up a how-to page when the player's group does, or
// fails to do, a given move.
class CTutorialEnforcer : public CTutorialElement
{
public:
    CTutorialEnforcer() { m_nKind = kTutorialEnforcer; }

    bool ReadAttributes(const TXMLAttribute* pAttributes, int nCount, std::string& error) override;
    void Render(float fFactor) override;
    void Update() override;
    // The must-do rules (0, 1, 10, 11 and the catch-all) hold the round open once they fired.
    int BlocksRoundEnd() const override;
    // A new try: the rule is watched afresh.
    void Reset();

    int m_nEnforceKind = 0;
    // 1 once the rule has fired (or has been settled) in this try.
    int m_bTriggered = 0;
    // Seconds the firing condition has held.
    float m_fDelay = 0.0f;

protected:
    int WriteAttributes(CXMLWriter& writer) const override;

private:
    // Not fired in this try, and no popup in the way.
    bool CanFire() const;
    // Counts the frame towards the delay and fires past it; true when it fired.
    bool Wait(const CGameScene& scene, float fSeconds);
    void Fire(const CGameScene& scene);
    float DistanceTo(const CPowderGroup& group) const;
    void ApplyRule(CGameScene& scene, CPowderGroup& group);
    void ApplyAirStrikeRule(CGameScene& scene, CPowderGroup& group);
    void ApplyBurstRule(CGameScene& scene, CPowderGroup& group);
    void ApplySlideRule(CGameScene& scene, CPowderGroup& group);
    void ApplySkillShotRule(CGameScene& scene);
    void ApplyNoAirStrikeRule(CGameScene& scene, CPowderGroup& group);
    void AttachStuntIcon();
};
