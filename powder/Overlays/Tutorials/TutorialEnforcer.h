#pragma once

#include "powder/Overlays/TutorialElement.h"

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

    int m_nEnforceKind = 0;
    // 1 once the rule has fired (or has been settled) in this try.
    int m_bTriggered = 0;
    // Seconds the firing condition has held.
    float m_fDelay = 0.0f;

protected:
    int WriteAttributes(CXMLWriter& writer) const override;
};
