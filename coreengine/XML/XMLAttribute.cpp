#include "coreengine/XML/SAXCallback.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale.h>
#include <stdlib.h>
#include <string>
#include <type_traits>

namespace
{

// Numbers longer than this are cut; no number the game writes comes near it.
constexpr int kNumberBuffer = 96;

// Copies the value's leading ASCII characters into a terminated narrow buffer, leading white space
// (as the runtime's conversions skip it) dropped.
void CopyNumberText(const TXMLAttribute& attribute, char (&buffer)[kNumberBuffer])
{
    int i = 0;
    while (i < attribute.m_nValueLength)
    {
        const char16_t c = attribute.m_pValue[i];
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\v' && c != u'\f')
        {
            break;
        }
        ++i;
    }
    int n = 0;
    for (; i < attribute.m_nValueLength && n < kNumberBuffer - 1; ++i, ++n)
    {
        const char16_t c = attribute.m_pValue[i];
        if (c == 0 || c >= 0x80)
        {
            break;
        }
        buffer[n] = static_cast<char>(c);
    }
    buffer[n] = 0;
}

// Reads a leading decimal integer ("+12", "-7x"); 0 when there is none. Held to the 32-bit range,
// the size of the long the content files were written for.
std::int32_t ParseLeadingInteger(const TXMLAttribute& attribute)
{
    char text[kNumberBuffer];
    CopyNumberText(attribute, text);
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
    {
        ++p;
    }
    std::int64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > std::int64_t{1} << 32)
        {
            magnitude = std::int64_t{1} << 32;
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max())
    {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value < std::numeric_limits<std::int32_t>::min())
    {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

// The plain decimal numbers files hold (a sign, digits with a point, an exponent) through the exact
// and much quicker std::from_chars, which gives the value strtod gives. False for anything it would
// read differently (a '+' it does not take is skipped here; hexadecimal, infinity, NaN and numbers
// beyond the double range are left to strtod).
bool ParsePlainDecimal(const char* text, double& value)
{
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
    {
        ++p;
    }
    const bool digitFirst = (*p >= '0' && *p <= '9') || (*p == '.' && p[1] >= '0' && p[1] <= '9');
    if (!digitFirst)
    {
        return false;
    }
    const auto [end, error] = std::from_chars(p, p + std::strlen(p), value, std::chars_format::general);
    if (error != std::errc() || *end == 'x' || *end == 'X')
    {
        return false;
    }
    value = negative ? -value : value;
    return true;
}

// Reads a leading floating-point number whatever the process locale; 0 when there is none. NaN gives
// 0 and infinite or out-of-range values are held at the float range's limits, so no file can put a
// non-finite number into the game.
float ParseLeadingFloat(const TXMLAttribute& attribute)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    char text[kNumberBuffer];
    CopyNumberText(attribute, text);
    double value = 0.0;
    if (!ParsePlainDecimal(text, value))
        value = strtod_l(text, nullptr, cLocale);
    if (std::isnan(value))
    {
        return 0.0f;
    }
    return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

char16_t LowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

template <typename Literal> bool MatchName(const Literal* literal, const char16_t* name, int length)
{
    if (literal == nullptr || name == nullptr || length < 0)
    {
        return false;
    }
    int i = 0;
    for (; i < length; ++i)
    {
        const char16_t expected =
            static_cast<char16_t>(static_cast<std::make_unsigned_t<Literal>>(literal[i]));
        if (expected == 0 || LowerAscii(expected) != LowerAscii(name[i]))
        {
            return false;
        }
    }
    return literal[i] == 0;
}

// Readers look a dozen names up in every element of a file: only names of the literal's length are
// compared letter by letter.
template <typename Literal>
const TXMLAttribute* FindAttribute(const Literal* literal, const TXMLAttribute* attributes, int count)
{
    if (literal == nullptr || attributes == nullptr)
    {
        return nullptr;
    }
    const std::size_t literalLength = std::char_traits<Literal>::length(literal);
    for (int i = 0; i < count; ++i)
    {
        const TXMLAttribute& attribute = attributes[i];
        if (static_cast<std::size_t>(attribute.m_nNameLength) == literalLength &&
            MatchName(literal, attribute.m_pName, attribute.m_nNameLength))
        {
            return &attribute;
        }
    }
    return nullptr;
}

} // namespace

int TXMLAttribute::GetInt(int def) const
{
    return m_nValueLength <= 0 ? def : static_cast<int>(ParseLeadingInteger(*this));
}

long TXMLAttribute::GetLong(long def) const
{
    return m_nValueLength <= 0 ? def : static_cast<long>(ParseLeadingInteger(*this));
}

float TXMLAttribute::GetFloat(float def) const
{
    return m_nValueLength <= 0 ? def : ParseLeadingFloat(*this);
}

bool MatchXMLName(const char16_t* literal, const char16_t* name, int length)
{
    return MatchName(literal, name, length);
}

bool MatchXMLName(const char* literal, const char16_t* name, int length)
{
    return MatchName(literal, name, length);
}

bool HasXMLAttribute(const char16_t* literal, const TXMLAttribute* attributes, int count)
{
    return FindAttribute(literal, attributes, count) != nullptr;
}

bool HasXMLAttribute(const char* literal, const TXMLAttribute* attributes, int count)
{
    return FindAttribute(literal, attributes, count) != nullptr;
}

const TXMLAttribute* FindXMLAttribute(const char16_t* literal, const TXMLAttribute* attributes, int count)
{
    return FindAttribute(literal, attributes, count);
}

const TXMLAttribute* FindXMLAttribute(const char* literal, const TXMLAttribute* attributes, int count)
{
    return FindAttribute(literal, attributes, count);
}
