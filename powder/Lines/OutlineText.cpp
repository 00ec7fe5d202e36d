/*
 * Parses the count, colour and point texts of an outline file strictly. Each reader works on local
 * values and assigns its output only after all checks have passed; otherwise it writes the reason
 * and returns false. The count has to be read first, since ReadOutlinePoints checks the data
 * against it. Numbers go through std::from_chars, which ignores the locale, and must use up their
 * whole text.
 */
#include "powder/Lines/OutlineText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace
{

bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsSeparator(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSeparator(text.back()))
        text.remove_suffix(1);
    return text;
}

// Enough of a bad token to find it in the file, in the log's own words.
std::string Quoted(std::string_view token)
{
    constexpr std::size_t kShown = 32;
    std::string text = "\"";
    text += token.substr(0, kShown);
    if (token.size() > kShown)
        text += "...";
    return text + "\"";
}

// Skips leading separators, returns the run of characters up to the next one and moves `rest`
// behind it. An empty result means nothing but separators was left, which is how CountTokens finds
// the end. The token is a view into the caller's text, not a copy.
std::string_view NextToken(std::string_view& rest)
{
    std::size_t start = 0;
    while (start < rest.size() && IsSeparator(rest[start]))
        ++start;
    std::size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end]))
        ++end;
    const std::string_view token = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return token;
}

// The view is taken by value, so counting does not use up the caller's text.
std::size_t CountTokens(std::string_view text)
{
    std::size_t n = 0;
    while (!NextToken(text).empty())
        ++n;
    return n;
}

// The whole token must be the number ("%f" would stop at the first stray character and keep going
// with garbage behind it).
bool ParseCoordinate(std::string_view token, float& fValue)
{
    // std::from_chars does not accept a leading plus sign, so "+12.5" must lose it to read as
    // 12.5.
    if (!token.empty() && token.front() == '+')
        token.remove_prefix(1);
    const char* const pEnd = token.data() + token.size();
    const auto result = std::from_chars(token.data(), pEnd, fValue);
    // std::from_chars also reads "inf" and "nan", hence the test for a finite value. The limit
    // holds on both sides of zero: -100000 passes, 100001 does not.
    return result.ec == std::errc() && result.ptr == pEnd && std::isfinite(fValue) &&
           std::fabs(fValue) <= kMaxOutlinePixel;
}

} // namespace

bool ReadOutlineCount(std::string_view text, int& nCount, std::string& problem, int nMinPoints)
{
    std::string_view number = Trimmed(text);
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);
    int nValue = 0;
    const char* const pEnd = number.data() + number.size();
    const auto result = std::from_chars(number.data(), pEnd, nValue);
    // Empty text, "12a", "3.5" and a number too large for an int all end here.
    if (number.empty() || result.ec != std::errc() || result.ptr != pEnd)
    {
        problem = "the count " + Quoted(Trimmed(text)) + " is not a whole number";
        return false;
    }
    if (nValue < nMinPoints)
    {
        problem = "the count is " + std::to_string(nValue) + "; an outline needs at least " +
                  std::to_string(nMinPoints) + " points";
        return false;
    }
    nCount = nValue;
    return true;
}

bool ReadOutlineColor(std::string_view text, std::uint32_t& dwColor, std::string& problem)
{
    std::string_view digits = Trimmed(text);
    // A bare "0x" is too short to lose its prefix; it then fails below, where parsing stops at the
    // x.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.remove_prefix(2);
    if (digits.empty() && Trimmed(text).empty())
    {
        dwColor = 0;
        return true;
    }
    std::uint32_t dwValue = 0;
    const char* const pEnd = digits.data() + digits.size();
    // "0xFF" gives 255; "1FFFFFFFF" does not fit in 32 bits and is refused.
    const auto result = std::from_chars(digits.data(), pEnd, dwValue, 16);
    if (digits.empty() || result.ec != std::errc() || result.ptr != pEnd)
    {
        problem = "the colour " + Quoted(Trimmed(text)) + " is not a 32-bit hexadecimal number";
        return false;
    }
    dwColor = dwValue;
    return true;
}

bool ReadOutlinePoints(std::string_view text, int nCount, DynArray<D3DXVECTOR2>& points, std::string& problem,
                       int nMinPoints)
{
    if (nCount < nMinPoints)
    {
        problem = "no count of at least " + std::to_string(nMinPoints) + " points before the data";
        return false;
    }
    const std::size_t nNumbers = CountTokens(text);
    // Four points need 8 numbers. The doubling is done in std::size_t so that a large count cannot
    // overflow an int.
    const std::size_t nWanted = 2 * static_cast<std::size_t>(nCount);
    if (nNumbers != nWanted)
    {
        problem = "the count is " + std::to_string(nCount) + ", which needs " + std::to_string(nWanted) +
                  " numbers, but the data holds " + std::to_string(nNumbers);
        return false;
    }
    DynArray<D3DXVECTOR2> read;
    read.Resize(nCount + 1);
    // The extra place is for the closing point; comparing the size catches a Resize that did not
    // get its memory.
    if (read.GetSize() != nCount + 1)
    {
        problem = "no memory for " + std::to_string(nCount) + " points";
        return false;
    }
    std::string_view rest = text;
    for (int k = 0; k < nCount; ++k)
    {
        const std::string_view x = NextToken(rest);
        const std::string_view y = NextToken(rest);
        if (!ParseCoordinate(x, read[k].x) || !ParseCoordinate(y, read[k].y))
        {
            problem = "point " + std::to_string(k) + " (" + Quoted(x) + ", " + Quoted(y) +
                      ") is not a pair of pixel coordinates";
            return false;
        }
    }
    // Four corners become five points, so the last edge runs back to the first corner.
    read[nCount] = read[0];
    points = std::move(read);
    return true;
}
