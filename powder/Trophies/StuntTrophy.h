#pragma once

#include "powder/Trophies/BaseTrophy.h"

#include <cstdint>

// Won once the level's stunts of a type reach the target (split pairs for Splits).
class CStuntTrophy : public CBaseTrophy
{
public:
    CStuntTrophy(int nType, int nTarget, int nStuntType);

    void FrameUpdate() override;

    int m_nTarget = 0;
    int m_nStuntType = 0;
};

// Won at a round end when every Drobble the level could have used for the stunt type did it: the
// stunts of the type reach the level's Drobbles less those still in play and those left over.
class CAllStuntTrophy final : public CStuntTrophy
{
public:
    CAllStuntTrophy(int nType, int nStuntType);

    void FrameUpdate() override {}
    void OnRoundEnd() override;
};

// The stunts of the type the level could still have seen: its Drobbles less those in play and those
// left over, never below 0.
long long PossibleStunts(std::uint32_t nLevelDrobbles, std::uint32_t nActiveDrobbles, int nLeftovers);
