#pragma once

#include <bit>
#include <cstdint>

// Polynomial sine and cosine in single precision for the many per-frame angle computations.
//
// Within 3e-7 of the true values over [-pi, pi]. The reduction takes out whole turns counted in a 32-bit
// integer, with 2 pi rounded to single precision, so the error grows with the angle: by about 1.75e-7
// per turn, plus the spacing of floats at the angle (about 5e-5 near 1e4, 0.05 near 1e6; near 1e7 the
// result no longer resembles the sine). Angles whose turn count would not fit 32 bits (beyond about
// 1.35e10), or that rounding leaves outside one turn, are reduced exactly in double precision instead,
// so every finite angle gives a value in [-1, 1]; infinities and NaN give NaN.

float FastSin(float x);
float FastCos(float x);

// The sine and cosine of a fraction of a turn (the angle 2 pi t).
struct TTurnSinCos
{
    float fSin;
    float fCos;
};

// The reduction and the polynomials' coefficients, shared with the four-lane form (FastTrigLanes.h).
namespace turn_sincos
{
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kSin[4] = {-0.16666667f, 0.008333333f, -0.0001984127f, 2.7557319e-6f};
inline constexpr float kCos[4] = {-0.5f, 0.041666668f, -0.0013888889f, 2.4801587e-5f};
} // namespace turn_sincos

// For t in [0, 1], within 2e-7 of the true values, inline and without branches: loops that draw a
// random direction per particle make thousands a step. The quarter turn nearest t is taken out
// exactly (t - q / 4 is exact for these t), so no rounding of 2 pi enters the reduction; what is left
// is at most an eighth of a turn and the polynomials' terms beyond the last are below 3e-8 there.
inline TTurnSinCos FastSinCosOfTurn(float t)
{
    using namespace turn_sincos;
    const auto q = static_cast<std::int32_t>(t * 4.0f + 0.5f);
    const float x = (t - static_cast<float>(q) * 0.25f) * kTwoPi;
    const float b = x * x;
    const float s = x * (1.0f + b * (kSin[0] + b * (kSin[1] + b * (kSin[2] + b * kSin[3]))));
    const float c = 1.0f + b * (kCos[0] + b * (kCos[1] + b * (kCos[2] + b * kCos[3])));
    // Odd quarters swap the pair (sin(x + pi/2) = cos x, cos(x + pi/2) = -sin x), the second half turn
    // negates both; done on the bits so that random quarters cost no mispredicted branches.
    const std::uint32_t dwSin = std::bit_cast<std::uint32_t>(s);
    const std::uint32_t dwCos = std::bit_cast<std::uint32_t>(c);
    const std::uint32_t dwOdd = 0u - (static_cast<std::uint32_t>(q) & 1u);
    const std::uint32_t dwFlip = (static_cast<std::uint32_t>(q) & 2u) << 30;
    const std::uint32_t dwNegSin = dwSin ^ 0x80000000u;
    return {std::bit_cast<float>(((dwCos & dwOdd) | (dwSin & ~dwOdd)) ^ dwFlip),
            std::bit_cast<float>(((dwNegSin & dwOdd) | (dwCos & ~dwOdd)) ^ dwFlip)};
}
