/*
 * Draws a height and then an angle, and has UnitVector3AtHeight turn the two into a point on the
 * unit sphere.
 */
#include "powder/Effects/RandomUnitVector3.h"

#include <cmath>

namespace
{
constexpr float kTwoPi = 6.2831855f;
} // namespace

D3DXVECTOR3 DCR_GetRandomUnitVector3()
{
    const float uHeight = DCR_GetRandomUnit();
    const float fAngle = kTwoPi * DCR_GetRandomUnit();
    const float fCos = std::cos(fAngle);
    const float fSin = std::sin(fAngle);
    return UnitVector3AtHeight(uHeight, fCos, fSin);
}
