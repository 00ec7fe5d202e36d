/*
 * Measures, cuts, copies and widens UTF-16 text within a given capacity. Both writing functions
 * reserve one unit for the terminator and touch nothing when the capacity is 0. CopyWideText
 * leaves the choice of the cut to WideTextCut, while Utf8ToWideText stops before a character that
 * would not fit whole.
 */
#include "coreengine/Graphics/Text/WideText.h"

#include "coreengine/Graphics/Font/TextCodec.h"

#include <cstdint>
#include <cstring>

namespace
{
bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
} // namespace

std::size_t WideTextLength(const char16_t* pText)
{
    std::size_t length = 0;
    while (pText && pText[length] != 0)
        ++length;
    return length;
}

std::size_t WideTextCut(const char16_t* pText, std::size_t count, std::size_t limit)
{
    if (count <= limit)
        return count;
    // With limit 3 and 0xD83D as the third unit, 2 units are kept, since its second half would be
    // cut off.
    return limit > 0 && IsHighSurrogate(pText[limit - 1]) ? limit - 1 : limit;
}

std::size_t CopyWideText(char16_t* pDest, std::size_t capacity, const char16_t* pSource)
{
    if (capacity == 0)
        return 0;
    std::size_t length = 0;
    // Counts up to capacity, one unit more than can be kept, so that WideTextCut notices a longer
    // text and checks where it is cut.
    while (pSource && length < capacity && pSource[length] != 0)
        ++length;
    const std::size_t kept = WideTextCut(pSource, length, capacity - 1);
    if (kept > 0)
        std::memcpy(pDest, pSource, kept * sizeof(char16_t));
    pDest[kept] = 0;
    return kept;
}

std::size_t Utf8ToWideText(char16_t* pDest, std::size_t capacity, const char* pSource)
{
    if (capacity == 0)
        return 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pSource);
    const std::size_t length = pSource ? std::strlen(pSource) : 0;
    std::size_t written = 0;
    for (std::size_t position = 0; position < length;)
    {
        int codePoint = DecodeTextCharacter(kTextEncodingUTF8, bytes, length, &position);
        std::uint8_t units[4];
        int count = EncodeUTF16(codePoint, false, units);
        if (count < 0)
            count = EncodeUTF16(0xFFFD, false, units);
        // The count is in bytes, so a surrogate pair has 4 and needs 2 units.
        const std::size_t needed = static_cast<std::size_t>(count) / 2;
        if (written + needed > capacity - 1)
            break;
        // Each unit arrives low byte first: 0x3D, 0xD8 gives 0xD83D.
        for (std::size_t i = 0; i < needed; ++i)
            pDest[written++] = static_cast<char16_t>(units[2 * i] | (units[2 * i + 1] << 8));
    }
    pDest[written] = 0;
    return written;
}
