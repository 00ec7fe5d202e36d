#pragma once

#include "powder/Overlays/TutorialElement.h"

class CGameScene;
class CPowderGroup;

// "BarrierType": which Drobbles the barrier reacts to; every value outside 0..2 is the last kind.
inline constexpr int kBarrierForBombs = 0;
inline constexpr int kBarrierForSpinning = 1;
inline constexpr int kBarrierForSlammed = 2;
inline constexpr int kBarrierForAnyDrobble = 3;

// An invisible line in the level that asks for a flip when a Drobble of its kind crosses it.
class CTutorialFlipBarrier : public CTutorialElement
{
public:
    CTutorialFlipBarrier();

    bool ReadAttributes(const TXMLAttribute* pAttributes, int nCount, std::string& error) override;
    void Render(float fFactor) override;
    void Update() override;
    // A kind-3 barrier that fired holds the round open until the try ends.
    int BlocksRoundEnd() const override;

    int m_nBarrierKind = kBarrierForSpinning;
    // 1 once the barrier has fired in this try.
    int m_bTriggered = 0;

protected:
    int WriteAttributes(CXMLWriter& writer) const override;

private:
    void Fire(CGameScene& scene, CPowderGroup& group);
};
