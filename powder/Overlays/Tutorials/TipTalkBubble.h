#pragma once

#include "powder/Overlays/Tutorials/SequencedTalkBubble.h"

class CGameScene;

// When a tip bubble starts by itself ("AppearType"); every value outside 0..9 never starts.
inline constexpr int kAppearAtRoundStart = 0;
inline constexpr int kAppearOnBarrier = 1;
inline constexpr int kAppearFailOnBombs = 2;
inline constexpr int kAppearFailOnGoldBags = 3;
inline constexpr int kAppearFailOnClouds = 4;
inline constexpr int kAppearShowMeHow = 5;
inline constexpr int kAppearDummy = 6;
inline constexpr int kAppearLevelPraise = 7;
inline constexpr int kAppearRoundPraise = 8;
inline constexpr int kAppearNoRepositioning = 9;
inline constexpr int kLastAppearKind = 9;
inline constexpr int kAppearNever = 10;

// A sequenced bubble that starts and closes by its appear kind: at round start, when its linked
// barrier or enforcer becomes active, or as a hint made at run time.
class CTipTalkBubble : public CSequencedTalkBubble
{
public:
    CTipTalkBubble() { m_nKind = kTutorialTipTalkBubble; }

    bool ReadAttributes(const TXMLAttribute* pAttributes, int nCount, std::string& error) override;
    void Render(float fFactor) override;
    void Update() override;
    // The run-time hints (fail and show-me-how kinds) are not level content.
    int IsLevelElement() const override;
    void Reset() override;

    int m_nAppearKind = kAppearAtRoundStart;
    // A continue press has skipped the bubble while a popup waited (the next press closes the popup).
    int m_bSkipped = 0;

protected:
    int WriteAttributes(CXMLWriter& writer) const override;

private:
    // The appear kind's rule for a started bubble.
    bool ClosesNow(const CGameScene& scene) const;
};
