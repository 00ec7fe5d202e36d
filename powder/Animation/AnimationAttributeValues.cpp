/*
 * Turns the 16-bit text of animation attributes into floats and ints, whatever the C locale.
 * ReadNumber has CNumberScanner cut out the leading number as narrow text, and std::from_chars
 * then converts it. The value is set to 0 first, so after a failure the caller holds 0 and not an
 * old number.
 */
#include "powder/Animation/AnimationAttributeValues.h"

#include "coreengine/XML/SAXCallback.h"

#include <charconv>
#include <string>
#include <system_error>

namespace
{

// No number an animation file holds comes near this many characters.
constexpr std::size_t kMaxNumberLength = 64;

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsWhiteSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

// Reads the attribute's text in place, so that text must outlive the scanner.
class CNumberScanner
{
public:
    explicit CNumberScanner(const TXMLAttribute& attribute)
        : m_pText(attribute.m_pValue), m_nLength(attribute.m_nValueLength)
    {
        while (m_nPos < m_nLength && IsWhiteSpace(m_pText[m_nPos]))
            ++m_nPos;
    }

    // The leading decimal number as narrow text, without a '+' sign; empty when there is none.
    std::string Take(bool bFraction)
    {
        std::string number;
        // A '+' is skipped because from_chars does not accept one.
        if (Peek() == u'-')
            number += Next();
        else if (Peek() == u'+')
            Next();
        const std::size_t nSignLength = number.size();
        TakeDigits(number);
        if (bFraction && Peek() == u'.')
        {
            number += Next();
            TakeDigits(number);
        }
        // A sign or point alone is no number, but a digit on either side of the point is enough:
        // "5." and ".5" both pass.
        if (number.find_first_of("0123456789") == std::string::npos)
            return {};
        if (bFraction)
            TakeExponent(number);
        return number.size() > nSignLength ? number : std::string();
    }

private:
    char16_t Peek(int nAhead = 0) const
    {
        return m_nPos + nAhead < m_nLength ? m_pText[m_nPos + nAhead] : u'\0';
    }
    // Callers have already peeked at an ASCII character, so narrowing loses nothing.
    char Next() { return static_cast<char>(m_pText[m_nPos++]); }

    void TakeDigits(std::string& number)
    {
        while (IsDigit(Peek()))
            number += Next();
    }

    // "e" belongs to the number only when digits follow it.
    void TakeExponent(std::string& number)
    {
        if (Peek() != u'e' && Peek() != u'E')
            return;
        // "2e-3" is taken whole, while "2em" and "2e-" stop after the 2.
        const int nSign = Peek(1) == u'-' || Peek(1) == u'+' ? 1 : 0;
        if (!IsDigit(Peek(1 + nSign)))
            return;
        number += Next();
        if (nSign != 0)
            number += Next();
        TakeDigits(number);
    }

    const char16_t* m_pText;
    int m_nLength;
    int m_nPos = 0;
};

template <typename T> EAttributeRead ReadNumber(const TXMLAttribute* pAttribute, T& value, bool bFraction)
{
    value = T(0);
    if (pAttribute == nullptr || pAttribute->m_nValueLength <= 0 || pAttribute->m_pValue == nullptr)
        return EAttributeRead::Ok;
    const std::string number = CNumberScanner(*pAttribute).Take(bFraction);
    if (number.empty())
        return EAttributeRead::NotANumber;
    if (number.size() > kMaxNumberLength)
        return EAttributeRead::OutOfRange;
    T parsed{};
    const std::from_chars_result result =
        std::from_chars(number.data(), number.data() + number.size(), parsed);
    // The text is already a well-formed number, so failing here means it does not fit, as with
    // 2147483648 for an int.
    if (result.ec != std::errc() || result.ptr != number.data() + number.size())
        return EAttributeRead::OutOfRange;
    value = parsed;
    return EAttributeRead::Ok;
}

} // namespace

EAttributeRead ReadDecimalFloat(const TXMLAttribute* pAttribute, float& fValue)
{
    return ReadNumber(pAttribute, fValue, true);
}

// Stops at a point or an exponent: "2.9" and "2e3" both read as 2, and ".5" is NotANumber.
EAttributeRead ReadDecimalInt(const TXMLAttribute* pAttribute, int& nValue)
{
    return ReadNumber(pAttribute, nValue, false);
}
