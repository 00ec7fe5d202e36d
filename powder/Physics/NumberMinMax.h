#pragma once

#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

// std::fmin and std::fmax, inline: their NaN rule keeps the compiler from inlining the library's, and
// in the line contacts those calls were a tenth of the work. The same result as the library's for
// every pair of inputs and in either floating-point mode (denormals are read as zero in the game's):
// the same instruction decides. Two exceptions: of two zeros of opposite signs either may come back
// (the library's answer follows the order in which the compiler happens to pass them; no contact passes
// two zeros), and of two NaNs, a NaN.
inline float MinNum(float a, float b)
{
#if defined(__SSE2__)
    if (std::isnan(b))
        return a;
    if (std::isnan(a))
        return b;
    return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(a), _mm_set_ss(b)));
#else
    return std::fmin(a, b);
#endif
}

inline float MaxNum(float a, float b)
{
#if defined(__SSE2__)
    if (std::isnan(b))
        return a;
    if (std::isnan(a))
        return b;
    return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(a), _mm_set_ss(b)));
#else
    return std::fmax(a, b);
#endif
}
