#pragma once

#include "powder/Trophies/BaseTrophy.h"

// Trophies for the way an event is played: stunts and combo size each update; no retries, no flips,
// an unbroken first combo, leftovers in every round, no merges, at round end.
class CMiscTrophy final : public CBaseTrophy
{
public:
    CMiscTrophy(int nType, int nTarget);

    void FrameUpdate() override;
    void OnRoundEnd() override;

    int m_nTarget = 0;
};
