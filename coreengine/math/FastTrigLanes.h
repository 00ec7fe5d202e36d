#pragma once

#include "coreengine/math/FastTrig.h"

#include <emmintrin.h>

// Four FastSinCosOfTurn at once, lane by lane the same steps in the same order (so the same values),
// for loops that turn a batch of random fractions into directions.
struct TTurnSinCosLanes
{
    __m128 vSin;
    __m128 vCos;
};

inline TTurnSinCosLanes FastSinCosOfTurnLanes(__m128 t)
{
    using namespace turn_sincos;
    const __m128i q = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(t, _mm_set1_ps(4.0f)), _mm_set1_ps(0.5f)));
    const __m128 x =
        _mm_mul_ps(_mm_sub_ps(t, _mm_mul_ps(_mm_cvtepi32_ps(q), _mm_set1_ps(0.25f))), _mm_set1_ps(kTwoPi));
    const __m128 b = _mm_mul_ps(x, x);
    const auto horner = [b](const float(&k)[4])
    {
        __m128 p = _mm_add_ps(_mm_set1_ps(k[2]), _mm_mul_ps(b, _mm_set1_ps(k[3])));
        p = _mm_add_ps(_mm_set1_ps(k[1]), _mm_mul_ps(b, p));
        p = _mm_add_ps(_mm_set1_ps(k[0]), _mm_mul_ps(b, p));
        return _mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(b, p));
    };
    const __m128 s = _mm_mul_ps(x, horner(kSin));
    const __m128 c = horner(kCos);
    // Odd quarters swap the pair, the second half turn negates both, as in the one-lane form.
    const __m128 odd =
        _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(q, _mm_set1_epi32(1)), _mm_set1_epi32(1)));
    const __m128 flip = _mm_castsi128_ps(_mm_slli_epi32(_mm_and_si128(q, _mm_set1_epi32(2)), 30));
    const __m128 negSin = _mm_xor_ps(s, _mm_set1_ps(-0.0f));
    return {_mm_xor_ps(_mm_or_ps(_mm_and_ps(odd, c), _mm_andnot_ps(odd, s)), flip),
            _mm_xor_ps(_mm_or_ps(_mm_and_ps(odd, negSin), _mm_andnot_ps(odd, c)), flip)};
}
