#include "coreengine/math/FastTrig.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace
{

constexpr float kInvTwoPi = 0.15915494f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
// The range of float values that truncate to a 32-bit integer.
constexpr float kTurnCountLow = -2147483648.0f;
constexpr float kTurnCountHigh = 2147483648.0f;

// An angle folded into [-pi/2, pi/2], and the sign the cosine takes for the fold.
struct FoldedAngle
{
    float x;
    float cosSign;
};

// Takes out whole turns, counted in a 32-bit integer. Fails when the count would not fit (the
// conversion would be undefined) or when rounding at large angles leaves the remainder outside a turn.
bool ReduceByTurnCount(float x, float& reduced)
{
    float turns = x * kInvTwoPi;
    turns = x >= 0.0f ? turns + 0.5f : turns - 0.5f;
    if (!(turns >= kTurnCountLow && turns < kTurnCountHigh))
    {
        return false;
    }
    const auto count = static_cast<std::int32_t>(turns);
    reduced = x - static_cast<float>(count) * kTwoPi;
    return reduced >= -kPi && reduced <= kPi;
}

// Exact remainder modulo 2 pi in double precision; NaN for infinities and NaN.
float ReduceExactly(float x)
{
    return static_cast<float>(std::remainder(static_cast<double>(x), 2.0 * std::numbers::pi));
}

FoldedAngle FoldAngle(float x)
{
    float reduced = 0.0f;
    if (!ReduceByTurnCount(x, reduced))
    {
        reduced = ReduceExactly(x);
    }
    if (reduced > kHalfPi)
    {
        return {kPi - reduced, -1.0f};
    }
    if (reduced < -kHalfPi)
    {
        return {-kPi - reduced, -1.0f};
    }
    return {reduced, 1.0f};
}

float SinPolynomial(float x)
{
    const float b = x * x;
    return x * (1.0f +
                b * (-0.16666667f +
                     b * (0.008333331f + b * (-0.00019840874f + b * (2.7525562e-6f - b * 2.3889859e-8f)))));
}

float CosPolynomial(float x)
{
    const float b = x * x;
    return 1.0f +
           b * (-0.5f + b * (0.041666638f + b * (-0.0013888378f + b * (2.4760495e-5f - b * 2.6051615e-7f))));
}

} // namespace

float FastSin(float x)
{
    return SinPolynomial(FoldAngle(x).x);
}

float FastCos(float x)
{
    const FoldedAngle folded = FoldAngle(x);
    return folded.cosSign * CosPolynomial(folded.x);
}
