/*
 * Turns bytes into code points and code points back into bytes. DecodeTextCharacter picks the
 * decoder by encoding, and each decoder moves the caller's position forward even on invalid input,
 * so a loop over a text always ends. FindTextCharacter is such a loop. The encoders check the code
 * point before they write, so a refused value leaves the output untouched.
 */
#include "coreengine/Graphics/Font/TextCodec.h"

namespace
{
constexpr int kMaxCodePoint = 0x10FFFF;

bool IsSurrogate(int codePoint)
{
    return codePoint >= 0xD800 && codePoint <= 0xDFFF;
}

bool IsEncodable(int codePoint)
{
    return codePoint >= 0 && codePoint <= kMaxCodePoint && !IsSurrogate(codePoint);
}

// The number of bytes a UTF-8 lead byte starts (0 when it starts none) and its payload bits.
int UTF8SequenceLength(std::uint8_t lead, int* pPayload)
{
    if (lead < 0x80)
    {
        *pPayload = lead;
        return 1;
    }
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of values below
    // 0x80.
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        *pPayload = lead & 0x1F;
        return 2;
    }
    if ((lead & 0xF0) == 0xE0)
    {
        *pPayload = lead & 0x0F;
        return 3;
    }
    if ((lead & 0xF8) == 0xF0)
    {
        *pPayload = lead & 0x07;
        return 4;
    }
    // Continuation bytes (0x80 to 0xBF), 0xC0, 0xC1 and 0xF8 upwards start no sequence.
    return 0;
}

int DecodeUTF8(const std::uint8_t* pText, std::size_t length, std::size_t* pPosition)
{
    const std::size_t at = *pPosition;
    int codePoint = 0;
    const int count = UTF8SequenceLength(pText[at], &codePoint);
    // Checks the whole sequence against the range once, so the loop below can read its bytes
    // without further tests.
    if (count == 0 || length - at < static_cast<std::size_t>(count))
    {
        *pPosition = at + 1;
        return kInvalidCodePoint;
    }
    for (int i = 1; i < count; ++i)
    {
        const std::uint8_t next = pText[at + static_cast<std::size_t>(i)];
        // Only the lead byte is skipped, so the byte that broke the sequence gets its own turn: C3
        // 41 gives an invalid character, then 0x41.
        if ((next & 0xC0) != 0x80)
        {
            *pPosition = at + 1;
            return kInvalidCodePoint;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    *pPosition = at + static_cast<std::size_t>(count);
    return codePoint;
}

int ReadUnit(const std::uint8_t* pText, std::size_t at)
{
    // Put together from single bytes, so the text may start at an odd address.
    return pText[at] | (pText[at + 1] << 8);
}

int DecodeUTF16(const std::uint8_t* pText, std::size_t length, std::size_t* pPosition)
{
    const std::size_t at = *pPosition;
    if (length - at < 2)
    {
        *pPosition = length;
        return kInvalidCodePoint;
    }
    const int unit = ReadUnit(pText, at);
    *pPosition = at + 2;
    if (!IsSurrogate(unit))
        return unit;
    // A low surrogate cannot come first, and a high one needs two more bytes. The position has
    // already passed this unit.
    if (unit >= 0xDC00 || length - at < 4)
        return kInvalidCodePoint;
    const int low = ReadUnit(pText, at + 2);
    // The second unit is not consumed, so it is decoded next as a character of its own.
    if (low < 0xDC00 || low > 0xDFFF)
        return kInvalidCodePoint;
    *pPosition = at + 4;
    // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
    return 0x10000 + (unit - 0xD800) * 0x400 + (low - 0xDC00);
}

void WriteUnit(int unit, bool bigEndian, std::uint8_t* out)
{
    const auto low = static_cast<std::uint8_t>(unit & 0xFF);
    const auto high = static_cast<std::uint8_t>((unit >> 8) & 0xFF);
    out[0] = bigEndian ? high : low;
    out[1] = bigEndian ? low : high;
}
} // namespace

int DecodeTextCharacter(int encoding, const std::uint8_t* pText, std::size_t length, std::size_t* pPosition)
{
    switch (encoding)
    {
    case kTextEncodingUTF8:
        return DecodeUTF8(pText, length, pPosition);
    case kTextEncodingUTF16:
        return DecodeUTF16(pText, length, pPosition);
    // Any other encoding value is read as single bytes too, and none of them is invalid.
    default:
        return pText[(*pPosition)++];
    }
}

int EncodeUTF8(int codePoint, std::uint8_t out[4])
{
    if (!IsEncodable(codePoint))
        return -1;
    if (codePoint < 0x80)
    {
        out[0] = static_cast<std::uint8_t>(codePoint);
        return 1;
    }
    if (codePoint < 0x800)
    {
        // The top bits go into the lead byte and the low six into the next: 0xE9 becomes C3 A9.
        out[0] = static_cast<std::uint8_t>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<std::uint8_t>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000)
    {
        out[0] = static_cast<std::uint8_t>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<std::uint8_t>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<std::uint8_t>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    // Four bytes hold 3 + 6 + 6 + 6 bits: 0x1F600 becomes F0 9F 98 80.
    out[0] = static_cast<std::uint8_t>(0xF0 | (codePoint >> 18));
    out[1] = static_cast<std::uint8_t>(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = static_cast<std::uint8_t>(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = static_cast<std::uint8_t>(0x80 | (codePoint & 0x3F));
    return 4;
}

int EncodeUTF16(int codePoint, bool bigEndian, std::uint8_t out[4])
{
    if (!IsEncodable(codePoint))
        return -1;
    if (codePoint < 0x10000)
    {
        WriteUnit(codePoint, bigEndian, out);
        return 2;
    }
    // Without the 0x10000 at most 20 bits remain, ten for each surrogate: 0x1F600 leaves 0xF600,
    // which splits into 0x3D and 0x200 and gives D83D DE00.
    const int offset = codePoint - 0x10000;
    WriteUnit(0xD800 + (offset >> 10), bigEndian, out);
    WriteUnit(0xDC00 + (offset & 0x3FF), bigEndian, out + 2);
    return 4;
}

std::ptrdiff_t FindTextCharacter(int encoding, const std::uint8_t* pText, std::size_t length,
                                 std::size_t from, std::size_t to, int codePoint)
{
    if (!pText)
        return -1;
    if (to > length)
        to = length;
    // `from` must be the start of a character, or the decoding begins in the middle of one.
    std::size_t position = from;
    while (position < to)
    {
        const std::size_t start = position;
        // The decoder gets the full length rather than `to`, so a character that starts before
        // `to` and ends after it is still read whole. Looking for kInvalidCodePoint finds the
        // first invalid sequence.
        if (DecodeTextCharacter(encoding, pText, length, &position) == codePoint)
            return static_cast<std::ptrdiff_t>(start);
    }
    return -1;
}

std::size_t TerminatedTextBytes(int encoding, const void* pText)
{
    if (!pText)
        return 0;
    // A UTF-16 text must be scanned by units, since a plain letter such as 0x0041 already contains
    // a zero byte. There is no length to stop at, so the terminator must be there.
    if (encoding == kTextEncodingUTF16)
    {
        const auto* units = static_cast<const char16_t*>(pText);
        std::size_t count = 0;
        while (units[count] != 0)
            ++count;
        // Bytes, not units, and without the terminator: three units give 6.
        return count * 2;
    }
    const auto* bytes = static_cast<const char*>(pText);
    std::size_t count = 0;
    while (bytes[count] != 0)
        ++count;
    return count;
}
