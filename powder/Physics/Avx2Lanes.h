#pragma once

// Helpers of the run-time chosen AVX2 paths (force batches, neighbour test). Only functions marked
// RE_TARGET_AVX2 use the wider instructions, and they run only where the processor reports them. No
// "fma": a fused multiply-add rounds once where the baseline rounds twice.
#if defined(__x86_64__) && defined(__GNUC__)
#define RE_HAVE_AVX2_LANES 1
#include <immintrin.h>

#define RE_TARGET_AVX2 __attribute__((target("avx2")))

// Whether this processor runs the RE_TARGET_AVX2 functions (asked once).
inline bool ProcessorHasAvx2()
{
    static const bool s_bHasAvx2 = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return s_bHasAvx2;
}

// The 16 bytes at pLo in the low half and at pHi in the high half.
RE_TARGET_AVX2 inline __m256 LoadPairOfRows(const float* pLo, const float* pHi)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(pLo)), _mm_loadu_ps(pHi), 1);
}

// Rows of records j (low half) and j + 4 (high half) in a, b, c, d become columns of eight: each half
// is transposed as four by four.
RE_TARGET_AVX2 inline void TransposeHalves(__m256& a, __m256& b, __m256& c, __m256& d)
{
    const __m256 t0 = _mm256_unpacklo_ps(a, b);
    const __m256 t1 = _mm256_unpacklo_ps(c, d);
    const __m256 t2 = _mm256_unpackhi_ps(a, b);
    const __m256 t3 = _mm256_unpackhi_ps(c, d);
    a = _mm256_shuffle_ps(t0, t1, 0x44);
    b = _mm256_shuffle_ps(t0, t1, 0xEE);
    c = _mm256_shuffle_ps(t2, t3, 0x44);
    d = _mm256_shuffle_ps(t2, t3, 0xEE);
}
#endif
