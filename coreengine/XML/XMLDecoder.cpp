#include "coreengine/XML/XMLDecoder.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

const char kInvalidUtf8[] = "Invalid UTF-8 byte sequence in XML file";
const char kInvalidUtf16[] = "Invalid UTF-16 character in XML file";

bool IsContinuationByte(std::uint8_t b)
{
    return (b & 0xC0u) == 0x80u;
}

bool IsSurrogate(std::uint32_t u)
{
    return (u & 0xF800u) == 0xD800u;
}

bool IsHighSurrogate(std::uint32_t u)
{
    return (u & 0xFC00u) == 0xD800u;
}

bool IsLowSurrogate(std::uint32_t u)
{
    return (u & 0xFC00u) == 0xDC00u;
}

std::uint32_t ReadUnit(const std::uint8_t* src, bool bigEndian)
{
    return bigEndian ? (std::uint32_t{src[0]} << 8) | src[1] : (std::uint32_t{src[1]} << 8) | src[0];
}

// Copies the run of ASCII bytes at the front of [src, srcEnd) as UTF-16 units, as far as dst has room.
void CopyAsciiRun(const std::uint8_t*& src, const std::uint8_t* srcEnd, char16_t*& dst,
                  const char16_t* dstEnd)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (srcEnd - src >= 16 && dstEnd - dst >= 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), _mm_unpackhi_epi8(bytes, zero));
        const int nonAscii = _mm_movemask_epi8(bytes);
        // Units past the first non-ASCII byte were written too but are overwritten by what follows.
        const int taken = nonAscii == 0 ? 16 : __builtin_ctz(static_cast<unsigned>(nonAscii));
        src += taken;
        dst += taken;
        if (taken != 16)
        {
            return;
        }
    }
#endif
    while (src < srcEnd && dst < dstEnd && *src < 0x80u)
    {
        *dst++ = *src++;
    }
}

// Copies UTF-16 units that are not surrogates, eight at a time, as far as both sides allow.
void CopyPlainUnits(const std::uint8_t*& src, const std::uint8_t* srcEnd, char16_t*& dst,
                    const char16_t* dstEnd, bool bigEndian)
{
#if defined(__SSE2__)
    const __m128i surrogateMask = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i surrogateBits = _mm_set1_epi16(static_cast<short>(0xD800));
    while (srcEnd - src >= 16 && dstEnd - dst >= 8)
    {
        __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        if (bigEndian)
        {
            units = _mm_or_si128(_mm_slli_epi16(units, 8), _mm_srli_epi16(units, 8));
        }
        const __m128i surrogates = _mm_cmpeq_epi16(_mm_and_si128(units, surrogateMask), surrogateBits);
        if (_mm_movemask_epi8(surrogates) != 0)
        {
            return;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), units);
        src += 16;
        dst += 8;
    }
#else
    (void)src;
    (void)srcEnd;
    (void)dst;
    (void)dstEnd;
    (void)bigEndian;
#endif
}

// Decodes characters of two bytes (U+0080..U+07FF) while they follow one another.
const std::uint8_t* DecodeTwoByteRun(const std::uint8_t* src, const std::uint8_t* srcEnd, char16_t*& dst,
                                     const char16_t* dstEnd)
{
    while (srcEnd - src >= 2 && dst < dstEnd && src[0] >= 0xC2 && src[0] <= 0xDF &&
           IsContinuationByte(src[1]))
    {
        *dst++ = static_cast<char16_t>(((src[0] & 0x1Fu) << 6) | (src[1] & 0x3Fu));
        src += 2;
    }
    return src;
}

// Decodes characters of three bytes (U+0800..U+FFFF without surrogates) while they follow one another.
const std::uint8_t* DecodeThreeByteRun(const std::uint8_t* src, const std::uint8_t* srcEnd, char16_t*& dst,
                                       const char16_t* dstEnd)
{
    while (srcEnd - src >= 3 && dst < dstEnd && (src[0] & 0xF0u) == 0xE0u && IsContinuationByte(src[1]) &&
           IsContinuationByte(src[2]))
    {
        const std::uint32_t cp = ((src[0] & 0x0Fu) << 12) | ((src[1] & 0x3Fu) << 6) | (src[2] & 0x3Fu);
        if (cp < 0x800 || IsSurrogate(cp))
        {
            break;
        }
        *dst++ = static_cast<char16_t>(cp);
        src += 3;
    }
    return src;
}

} // namespace

void CXMLDecoder::SetSource(const void* data, std::size_t size)
{
    m_pStart = static_cast<const std::uint8_t*>(data);
    m_pNext = m_pStart;
    m_pEnd = m_pStart == nullptr ? m_pStart : m_pStart + size;
    m_nTotal = m_pStart == nullptr ? 0 : size;
    m_eEncoding = ENCODING_NONE;
    m_pszError = nullptr;
}

bool CXMLDecoder::DetectEncoding()
{
    const std::size_t size = m_nTotal;
    const std::uint8_t* b = m_pStart;
    if (size >= 2 && b[0] == 0xFF && b[1] == 0xFE)
    {
        m_eEncoding = ENCODING_UTF16LE;
        SkipBytes(2);
    }
    else if (size >= 2 && b[0] == 0xFE && b[1] == 0xFF)
    {
        m_eEncoding = ENCODING_UTF16BE;
        SkipBytes(2);
    }
    else if (size >= 2 && b[0] == 0x3C && b[1] == 0x00)
    {
        m_eEncoding = ENCODING_UTF16LE;
    }
    else if (size >= 2 && b[0] == 0x00 && b[1] == 0x3C)
    {
        m_eEncoding = ENCODING_UTF16BE;
    }
    else if (size >= 1 && b[0] == 0x3C)
    {
        m_eEncoding = ENCODING_UTF8;
    }
    else if (size >= 4 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF && b[3] == 0x3C)
    {
        m_eEncoding = ENCODING_UTF8;
        SkipBytes(3);
    }
    else
    {
        return false;
    }
    DropTrailingPadding();
    return true;
}

void CXMLDecoder::SkipBytes(std::size_t count)
{
    m_pNext += count;
}

// Files padded with zero bytes after the document (sector padding) have always loaded, because a
// zero character used to end the text; the padding is dropped so that only zeros inside the
// document count as errors.
void CXMLDecoder::DropTrailingPadding()
{
    if (m_eEncoding == ENCODING_UTF8)
    {
        while (m_pEnd > m_pNext && m_pEnd[-1] == 0)
        {
            --m_pEnd;
        }
        return;
    }
    if ((m_pEnd - m_pNext) % 2 != 0)
    {
        return;
    }
    while (m_pEnd - m_pNext >= 2 && m_pEnd[-1] == 0 && m_pEnd[-2] == 0)
    {
        m_pEnd -= 2;
    }
}

std::size_t CXMLDecoder::Decode(char16_t* dst, std::size_t capacity)
{
    if (m_pszError != nullptr || m_pNext >= m_pEnd)
    {
        return 0;
    }
    return m_eEncoding == ENCODING_UTF8 ? DecodeUtf8(dst, capacity) : DecodeUtf16(dst, capacity);
}

std::size_t CXMLDecoder::Fail(const char* message, std::size_t written)
{
    m_pszError = message;
    return written;
}

std::size_t CXMLDecoder::DecodeUtf8(char16_t* dst, std::size_t capacity)
{
    const std::uint8_t* src = m_pNext;
    char16_t* out = dst;
    const char16_t* const outEnd = dst + capacity;
    while (src < m_pEnd && out < outEnd)
    {
        if (*src < 0x80u)
        {
            CopyAsciiRun(src, m_pEnd, out, outEnd);
            continue;
        }
        // Runs of two- and three-byte characters (accented Latin, Cyrillic, Japanese) take the short
        // way; anything else, errors included, goes through the general decoding.
        const std::uint8_t* const before = src;
        src = DecodeTwoByteRun(src, m_pEnd, out, outEnd);
        src = DecodeThreeByteRun(src, m_pEnd, out, outEnd);
        if (src != before)
        {
            continue;
        }
        const std::uint8_t* next = DecodeUtf8Sequence(src, out, outEnd);
        if (next == nullptr)
        {
            m_pNext = src;
            return Fail(kInvalidUtf8, static_cast<std::size_t>(out - dst));
        }
        if (next == src)
        {
            break; // a surrogate pair that no longer fits this window
        }
        src = next;
    }
    m_pNext = src;
    return static_cast<std::size_t>(out - dst);
}

// Decodes the multi-byte sequence at src (whose first byte is not ASCII). Returns the byte after
// it, src itself when the character needs two units and only one is left, or null when the bytes
// are not shortest-form UTF-8 of a Unicode scalar value.
const std::uint8_t* CXMLDecoder::DecodeUtf8Sequence(const std::uint8_t* src, char16_t*& dst,
                                                    const char16_t* dstEnd)
{
    const std::uint8_t lead = src[0];
    std::size_t length = 0;
    std::uint32_t cp = 0;
    std::uint32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
        cp = lead & 0x1Fu;
        minimum = 0x80;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        cp = lead & 0x0Fu;
        minimum = 0x800;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        cp = lead & 0x07u;
        minimum = 0x10000;
    }
    else
    {
        return nullptr;
    }
    if (static_cast<std::size_t>(m_pEnd - src) < length)
    {
        return nullptr;
    }
    for (std::size_t i = 1; i < length; ++i)
    {
        if (!IsContinuationByte(src[i]))
        {
            return nullptr;
        }
        cp = (cp << 6) | (src[i] & 0x3Fu);
    }
    if (cp < minimum || cp > 0x10FFFF || IsSurrogate(cp))
    {
        return nullptr;
    }
    if (cp < 0x10000)
    {
        *dst++ = static_cast<char16_t>(cp);
        return src + length;
    }
    if (dstEnd - dst < 2)
    {
        return src;
    }
    cp -= 0x10000;
    *dst++ = static_cast<char16_t>(0xD800u + (cp >> 10));
    *dst++ = static_cast<char16_t>(0xDC00u + (cp & 0x3FFu));
    return src + length;
}

std::size_t CXMLDecoder::DecodeUtf16(char16_t* dst, std::size_t capacity)
{
    const bool bigEndian = m_eEncoding == ENCODING_UTF16BE;
    const std::uint8_t* src = m_pNext;
    char16_t* out = dst;
    const char16_t* const outEnd = dst + capacity;
    while (out < outEnd)
    {
        CopyPlainUnits(src, m_pEnd, out, outEnd, bigEndian);
        const std::size_t left = static_cast<std::size_t>(m_pEnd - src);
        if (left < 2 || out == outEnd)
        {
            if (left == 1)
            {
                m_pNext = src;
                return Fail(kInvalidUtf16, static_cast<std::size_t>(out - dst));
            }
            break;
        }
        const std::uint32_t unit = ReadUnit(src, bigEndian);
        if (!IsSurrogate(unit))
        {
            *out++ = static_cast<char16_t>(unit);
            src += 2;
            continue;
        }
        if (!IsHighSurrogate(unit) || left < 4 || !IsLowSurrogate(ReadUnit(src + 2, bigEndian)))
        {
            m_pNext = src;
            return Fail(kInvalidUtf16, static_cast<std::size_t>(out - dst));
        }
        if (outEnd - out < 2)
        {
            break;
        }
        *out++ = static_cast<char16_t>(unit);
        *out++ = static_cast<char16_t>(ReadUnit(src + 2, bigEndian));
        src += 4;
    }
    m_pNext = src;
    return static_cast<std::size_t>(out - dst);
}
