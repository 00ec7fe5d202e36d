#include "powder/Bombs/BombLight.h"

#include "powder/Bodies/PowderBall.h"
#include "powder/NotBuiltYet.h"

#include <cfloat>

bool IsLitBomb(const CPowderBall& powder)
{
    return powder.m_nJellyType == JELLY_BOMB && powder.m_fPopTime < FLT_MAX;
}

void UpdateBombLight(CPowderBall&)
{
    NOT_BUILT_YET("UpdateBombLight");
}

void EmitBombLightParticles(CPowderBall&)
{
    NOT_BUILT_YET("EmitBombLightParticles");
}
