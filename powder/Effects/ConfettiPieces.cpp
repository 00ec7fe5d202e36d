/*
 * Computes confetti pieces four at a time with SSE, one piece per lane. The constructor copies a
 * burst's constants into all lanes once, and MakeConfettiPieces then combines them with fresh
 * random draws and stores start, velocity, spin axis and shade. The burst lanes are only read, so
 * one set serves any number of calls, while each call advances the random lanes.
 */
#include "powder/Effects/ConfettiPieces.h"

#include "coreengine/math/FastTrigLanes.h"
#include "coreengine/math/RandomLanes.h"
#include "powder/Effects/RandomUnitVector3.h"

#include <emmintrin.h>

namespace
{
__m128 Lanes(float f)
{
    return _mm_set1_ps(f);
}

// a + b x, lane by lane.
__m128 AddTimes(__m128 a, __m128 b, __m128 x)
{
    return _mm_add_ps(a, _mm_mul_ps(b, x));
}
} // namespace

TConfettiBurstLanes::TConfettiBurstLanes(const TConfettiBurst& burst)
    : fSpeedFloor(Lanes(burst.fSpeed * (1.0f - burst.fSpeedSpread))),
      fSpeedRange(Lanes(burst.fSpeed * burst.fSpeedSpread)), fAxisSpread(Lanes(burst.fAxisSpread)),
      fStrewTime(Lanes(burst.fStrewTime))
{
    // The two arrays are paired by index and must keep the same order.
    const D3DXVECTOR3* apFrom[4] = {&burst.vPosition, &burst.vDirection, &burst.vDrift, &burst.vBaseAxis};
    __m128* apTo[4] = {aPosition, aDirection, aDrift, aBaseAxis};
    for (int i = 0; i < 4; ++i)
    {
        apTo[i][0] = Lanes(apFrom[i]->x);
        apTo[i][1] = Lanes(apFrom[i]->y);
        apTo[i][2] = Lanes(apFrom[i]->z);
    }
}

void MakeConfettiPieces(const TConfettiBurstLanes& burst, CRandomLanes& lanes, TConfettiPieces& pieces)
{
    // The order of the draws decides which number serves which purpose; changing it changes the
    // pieces that a given random state yields.
    const __m128 shade = lanes.NextUnits();
    const __m128 speedDraw = lanes.NextUnits();
    const __m128 strewDraw = lanes.NextUnits();
    const __m128 height = lanes.NextUnits();
    const __m128 turn = lanes.NextUnits();
    _mm_store_ps(pieces.aShade, shade);

    const __m128 speed = AddTimes(burst.fSpeedFloor, burst.fSpeedRange, speedDraw);
    const __m128 strew = _mm_mul_ps(burst.fStrewTime, strewDraw);
    const TUnitVector3Lanes spin = UnitVector3AtHeightLanes(height, FastSinCosOfTurnLanes(turn));
    const __m128 axis[3] = {AddTimes(burst.aBaseAxis[0], spin.x, burst.fAxisSpread),
                            AddTimes(burst.aBaseAxis[1], spin.y, burst.fAxisSpread),
                            AddTimes(burst.aBaseAxis[2], spin.z, burst.fAxisSpread)};
    const __m128 lengthSq = _mm_add_ps(_mm_add_ps(_mm_mul_ps(axis[0], axis[0]), _mm_mul_ps(axis[1], axis[1])),
                                       _mm_mul_ps(axis[2], axis[2]));
    // Lanes of zero length keep their axis (the emission draws one for them).
    const __m128 nonZero = _mm_cmpgt_ps(lengthSq, _mm_setzero_ps());
    // A zero lane divides by zero here, but the mask discards that result and puts 1 in its place.
    const __m128 scale = _mm_or_ps(_mm_and_ps(nonZero, _mm_div_ps(Lanes(1.0f), _mm_sqrt_ps(lengthSq))),
                                   _mm_andnot_ps(nonZero, Lanes(1.0f)));
    for (int k = 0; k < 3; ++k)
    {
        const __m128 velocity = _mm_mul_ps(burst.aDirection[k], speed);
        _mm_store_ps(pieces.aVelocity[k], velocity);
        // A piece fired s seconds ago left from position - drift * s and has flown velocity * s
        // since. At velocity 1000, drift 200 and s 0.01 it starts 8 units ahead of the emitter.
        _mm_store_ps(pieces.aPoint[k],
                     AddTimes(burst.aPosition[k], _mm_sub_ps(velocity, burst.aDrift[k]), strew));
        _mm_store_ps(pieces.aAxis[k], _mm_mul_ps(axis[k], scale));
    }
}
