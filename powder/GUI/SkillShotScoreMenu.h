#pragma once

// The score screen of Master Shots events: the sensei beside the panel, the stunt icon over him, and
// the score counting up in the steps the run took, each revealed move showing the score before it.

#include "powder/GUI/PanelScoreMenu.h"

class CSkillShotScoreMenu : public CPanelScoreMenu
{
public:
    void Render(float fAlpha) override;

    // While moves are being revealed, the run's score when the next of them was performed; LastScore
    // afterwards.
    std::uint32_t ShownScore() const;

protected:
    TScorePanelLayout Layout() const override;
    void OpenOwnParts() override;
};
