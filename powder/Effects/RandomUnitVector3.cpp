#include "powder/Effects/RandomUnitVector3.h"

#include "coreengine/math/Random.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTwoPi = 6.2831855f;
} // namespace

// Uniform on the sphere: the height is uniform in [-1, 1] (Archimedes), the angle about the axis too.
D3DXVECTOR3 DCR_GetRandomUnitVector3()
{
    const float z = 2.0f * DCR_GetRandomUnit() - 1.0f;
    const float fAngle = kTwoPi * DCR_GetRandomUnit();
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return D3DXVECTOR3(r * std::cos(fAngle), r * std::sin(fAngle), z);
}
