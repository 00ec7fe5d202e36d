/*
 * Scales a random direction by a random length; angle 0 points along negative y, a quarter turn
 * along positive x.
 */
#include "powder/Effects/RandomVector2.h"

#include "coreengine/math/FastTrig.h"
#include "coreengine/math/Random.h"

namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kLongest = 0.5f;
} // namespace

D3DXVECTOR2 DCR_GetRandomVector2()
{
    const float r = DCR_GetRandomUnit() * kLongest;
    const float a = DCR_GetRandomUnit() * kTwoPi;
    return D3DXVECTOR2(FastSin(a) * r, -FastCos(a) * r);
}
