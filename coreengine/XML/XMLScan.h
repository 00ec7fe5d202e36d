#pragma once

// Eight-at-a-time scans of the parser's hot loops. Each copies units from the decoded window to the
// token buffer while none of them needs a closer look and the buffer has room for eight, and leaves
// the rest to the scalar loop that follows it. The window must stay readable for seven units past
// its terminating zero (the zero itself ends every scan).

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace XMLScan
{

#if defined(__SSE2__)

inline __m128i Equal(__m128i units, char16_t c)
{
    return _mm_cmpeq_epi16(units, _mm_set1_epi16(static_cast<short>(c)));
}

// Units before the first set lane of a 16-bit compare mask.
inline int UnitsBefore(unsigned mask)
{
    return __builtin_ctz(mask) / 2;
}

// Copies eight units at a time while `stops` marks none of them; p and out are left at the first
// marked unit, or wherever the buffer ran short of room for eight.
template <class Stops>
inline void CopyUntilStop(const char16_t*& p, char16_t*& out, const char16_t* outEnd, Stops stops)
{
    while (outEnd - out >= 8)
    {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), units);
        const unsigned stopMask = static_cast<unsigned>(_mm_movemask_epi8(stops(units)));
        if (stopMask != 0)
        {
            const int n = UnitsBefore(stopMask);
            p += n;
            out += n;
            return;
        }
        p += 8;
        out += 8;
    }
}

// Text between tags: stops at '<', '&' and every control character (line breaks, tabs and the zero
// among them); the caller copies the harmless ones itself.
inline void ScanText(const char16_t*& p, char16_t*& out, const char16_t* outEnd)
{
    CopyUntilStop(p, out, outEnd,
                  [](__m128i units)
                  {
                      const __m128i control =
                          _mm_cmpeq_epi16(_mm_subs_epu16(units, _mm_set1_epi16(u'\r')), _mm_setzero_si128());
                      return _mm_or_si128(control, _mm_or_si128(Equal(units, u'<'), Equal(units, u'&')));
                  });
}

// Attribute values: stops at either quotation mark, '&', '<', line breaks and zero.
inline void ScanValue(const char16_t*& p, char16_t*& out, const char16_t* outEnd)
{
    CopyUntilStop(p, out, outEnd,
                  [](__m128i units)
                  {
                      const __m128i quotes = _mm_or_si128(Equal(units, u'"'), Equal(units, u'\''));
                      const __m128i markup = _mm_or_si128(Equal(units, u'&'), Equal(units, u'<'));
                      const __m128i breaks =
                          _mm_or_si128(_mm_or_si128(Equal(units, u'\n'), Equal(units, u'\r')),
                                       _mm_cmpeq_epi16(units, _mm_setzero_si128()));
                      return _mm_or_si128(_mm_or_si128(quotes, markup), breaks);
                  });
}

#else

inline void ScanText(const char16_t*&, char16_t*&, const char16_t*) {}
inline void ScanValue(const char16_t*&, char16_t*&, const char16_t*) {}

#endif

} // namespace XMLScan
