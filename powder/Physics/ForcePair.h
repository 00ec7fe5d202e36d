#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The two components of a force, (x, y), added and scaled as one pair where the processor has lanes for
// it. Each component sees exactly the operation the one-component code applies to it (lanes are
// independent and round alike), so the pair never changes a result; it only saves instructions where a
// force goes through memory.
struct TForcePair
{
#if defined(__SSE2__)
    __m128 v;

    static TForcePair Zero()
    {
        return {_mm_setzero_ps()};
    }
    // The pair at p (x at p[0], y at p[1]), unaligned.
    static TForcePair Load(const float* p)
    {
        return {_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)))};
    }
    void Store(float* p) const
    {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v));
    }
    TForcePair operator+(TForcePair other) const
    {
        return {_mm_add_ps(v, other.v)};
    }
    TForcePair operator-(TForcePair other) const
    {
        return {_mm_sub_ps(v, other.v)};
    }
    // 0.5 x each component.
    TForcePair Half() const
    {
        return {_mm_mul_ps(_mm_set1_ps(0.5f), v)};
    }
#else
    float x;
    float y;

    static TForcePair Zero()
    {
        return {0.0f, 0.0f};
    }
    static TForcePair Load(const float* p)
    {
        return {p[0], p[1]};
    }
    void Store(float* p) const
    {
        p[0] = x;
        p[1] = y;
    }
    TForcePair operator+(TForcePair other) const
    {
        return {x + other.x, y + other.y};
    }
    TForcePair operator-(TForcePair other) const
    {
        return {x - other.x, y - other.y};
    }
    TForcePair Half() const
    {
        return {0.5f * x, 0.5f * y};
    }
#endif
};
