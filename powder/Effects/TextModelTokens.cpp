/*
 * Cuts a text into tokens without copying it: one position moves forward through the view, and the
 * number, string and skip calls advance it by way of Next. SkipBlock instead counts braces
 * character by character. The free functions cap counts, strip quotes and compare keywords for the
 * parsers.
 */
#include "powder/Effects/TextModelTokens.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace
{
bool IsDelimiter(char c)
{
    return c == ',' || c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// The number the token begins with, as "%d" or "%f" would read it; 0 when it begins with none or
// is out of range.
template <typename T> T ReadNumber(std::string_view token)
{
    // std::from_chars takes no leading plus sign, so "+3.5" would otherwise read as 0.
    if (!token.empty() && token.front() == '+')
        token.remove_prefix(1);
    T value{};
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    return result.ec == std::errc() ? value : T{};
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

void CTextModelTokens::SkipDelimiters()
{
    while (m_nAt < m_Text.size() && IsDelimiter(m_Text[m_nAt]))
        ++m_nAt;
}

// Runs of delimiters count as one: "1,,2" gives "1" and "2" with no empty token between.
std::string_view CTextModelTokens::Next()
{
    SkipDelimiters();
    const std::size_t nStart = m_nAt;
    while (m_nAt < m_Text.size() && !IsDelimiter(m_Text[m_nAt]))
        ++m_nAt;
    return m_Text.substr(nStart, m_nAt - nStart);
}

int CTextModelTokens::NextInt()
{
    return ReadNumber<int>(Next());
}

float CTextModelTokens::NextFloat()
{
    return ReadNumber<float>(Next());
}

String CTextModelTokens::NextUnquoted()
{
    String token(std::string(Next()).c_str());
    UnquoteString(token);
    return token;
}

void CTextModelTokens::Skip(int nTokens)
{
    for (int i = 0; i < nTokens && !AtEnd(); ++i)
        Next();
}

// Starts at depth 1, the opening brace being read already: from "a { b } c } d" it stops just
// before " d". An unclosed block runs to the end of the text.
void CTextModelTokens::SkipBlock()
{
    int nDepth = 1;
    while (m_nAt < m_Text.size())
    {
        const char c = m_Text[m_nAt++];
        if (c == '{')
            ++nDepth;
        else if (c == '}' && --nDepth == 0)
            return;
    }
}

bool CTextModelTokens::AtEnd()
{
    SkipDelimiters();
    return m_nAt >= m_Text.size();
}

// The divisor is at least 1, and the upper bound fits an int before the cast.
int CapCount(std::int64_t nCount, const CTextModelTokens& tokens, std::int64_t nTokensEach)
{
    const std::int64_t nMost = tokens.MostTokensLeft() / std::max<std::int64_t>(nTokensEach, 1);
    return static_cast<int>(std::clamp<std::int64_t>(nCount, 0, std::min<std::int64_t>(nMost, INT32_MAX)));
}

int UnquoteString(String& token)
{
    const int n = token.Length();
    const char* p = token.c_str();
    // A lone quote would pass both end tests and give a length of -1.
    if (n < 2 || p[0] != '"' || p[n - 1] != '"')
        return 0;
    token = String(std::string(p + 1, static_cast<std::size_t>(n - 2)).c_str());
    return 1;
}

bool IsKeyword(std::string_view token, std::string_view keyword)
{
    // The sizes must match first: std::equal reads as many characters of the keyword as the token
    // has.
    return token.size() == keyword.size() && std::equal(token.begin(), token.end(), keyword.begin(),
                                                        [](char a, char b) { return Lower(a) == Lower(b); });
}
