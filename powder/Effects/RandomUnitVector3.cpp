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
    return UnitVector3AtHeight(uHeight, std::cos(fAngle), std::sin(fAngle));
}
