#pragma once

// The score screen of Freestyle events and of every type without its own screen; Combo Rush (type 50)
// shows its own panel with the stunts and the best combo side by side. The score counts up in
// proportion to the moves revealed.

#include "powder/GUI/PanelScoreMenu.h"

class CFreestyleScoreMenu : public CPanelScoreMenu
{
public:
    static constexpr int kComboRushType = 50;

    void Render(float fAlpha) override;

    // The score the panel shows now: LastScore in proportion to the moves revealed while they are,
    // LastScore itself afterwards and for a run without moves.
    std::uint32_t ShownScore() const;

    int m_bComboRush = 0;

protected:
    TScorePanelLayout Layout() const override;
    void OpenOwnParts() override;

private:
    void RenderComboRushCounts(float fAlpha);
};
