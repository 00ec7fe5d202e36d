#pragma once

// The score screen of state 16 until the screens of the event types land: the shared score screen
// with the move reveal, its stars from half a second on (or 0.2 s after the reveal of a longer run).

#include "powder/GUI/BaseScoreMenu.h"

class CGenericScoreMenu : public CBaseScoreMenu
{
public:
    static constexpr float kRevealStart = 0.25f;
    static constexpr float kStarTime = 0.5f;
    static constexpr float kStarsAfterReveal = 0.2f;

    void Open() override;
    int Update() override;
};

// The maker the menu factory uses for state 16.
CBaseMenu* MakeGenericScoreMenu(int nState);
