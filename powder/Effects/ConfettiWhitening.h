#pragma once

#include <emmintrin.h>

#include <cstdint>

// A burst colour whitened for each confetti piece: each of its four bytes c becomes (255 - c) x s x s
// + c, truncated (white-ward by s squared, s in [0, 1)). The bytes are held as floats with their
// distances to white, so that a piece costs one set of four-lane operations: a cannon at its peak
// whitens a thousand pieces a step. Each lane rounds as the single-precision steps of one byte do, and
// stays within 0..255.
class CConfettiWhitening
{
public:
    explicit CConfettiWhitening(std::uint32_t dwColor)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(dwColor));
        m_Base = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
        m_Gap = _mm_sub_ps(_mm_set1_ps(255.0f), m_Base);
    }

    std::uint32_t operator()(float s) const
    {
        const __m128 vs = _mm_set1_ps(s);
        const __m128 whitened = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(m_Gap, vs), vs), m_Base);
        const __m128i words = _mm_packs_epi32(_mm_cvttps_epi32(whitened), _mm_setzero_si128());
        return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    }

private:
    __m128 m_Base;
    __m128 m_Gap;
};
