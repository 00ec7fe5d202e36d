/*
 * Builds the whole substituted text in one pass from left to right, then copies as much as fits
 * into the caller's buffer and terminates it.
 */
#include "coreengine/Localization/TrophyTextFormat.h"

#include <string>

namespace
{

std::u16string DecimalText(int value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

std::u16string Substitute(std::u16string_view text, int value)
{
    const std::u16string number = DecimalText(value);
    std::u16string result;
    result.reserve(text.size() + number.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // Zero after the last unit, so a '%' at the very end is copied.
        const char16_t next = i + 1 < text.size() ? text[i + 1] : char16_t{0};
        if (text[i] == u'%' && next == u'd')
        {
            result += number;
            ++i;
        }
        else if (text[i] == u'%' && next == u'%')
        {
            // Skipping both signs means "%%d" gives "%d" and not the number.
            result += u'%';
            ++i;
        }
        else
        {
            result += text[i];
        }
    }
    return result;
}

} // namespace

void FormatTrophyText(std::u16string_view text, int value, char16_t* out, std::size_t capacity)
{
    if (out == nullptr || capacity == 0)
        return;
    const std::u16string result = Substitute(text, value);
    // One unit is kept for the terminator: five units into a capacity of 4 are cut to three.
    std::size_t length = result.size() < capacity ? result.size() : capacity - 1;
    // Applies only to a cut text, whose last unit may have lost its second half.
    if (length > 0 && length < result.size() && IsHighSurrogate(result[length - 1]))
        --length;
    result.copy(out, length);
    out[length] = 0;
}
