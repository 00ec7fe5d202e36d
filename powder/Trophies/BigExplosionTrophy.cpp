/*
 * Counts explosions at or above the trophy's size class and awards it once the count reaches the
 * target.
 */
#include "powder/Trophies/BigExplosionTrophy.h"

namespace
{
// Its stunt type is never counted: explosions are.
constexpr int kNoStuntType = 19;

// TROPHY_BIG is 18, so Huge, type 20, needs class 2 or more.
int SmallestSizeClass(int nType)
{
    return nType - TROPHY_BIG;
}
} // namespace

CBigExplosionTrophy::CBigExplosionTrophy(int nType, int nTarget) : CStuntTrophy(nType, nTarget, kNoStuntType)
{
}

void CBigExplosionTrophy::OnExplosion(int nSizeClass)
{
    if (nSizeClass >= SmallestSizeClass(m_nType) && m_nExplosions < UINT32_MAX)
        ++m_nExplosions;
    if (static_cast<long long>(m_nExplosions) >= m_nTarget && !m_bAchieved)
        Award();
}
