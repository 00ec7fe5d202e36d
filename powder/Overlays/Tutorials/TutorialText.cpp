/*
 * Counts and cuts UTF-8 text by characters, UTF-16 units, words and lines. The character and unit
 * functions step by lead bytes, found with IsContinuation, so a cut does not split a multi-byte
 * character in valid text. A character here is one code point, and null text is treated as empty.
 */
#include "powder/Overlays/Tutorials/TutorialText.h"

#include <cstring>

namespace
{

bool IsContinuation(char c)
{
    // Bytes after the first in a UTF-8 sequence have the top bits 10. For "é", stored as C3 A9, C3
    // masks to C0 and starts a character, while A9 masks to 80 and continues it.
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// The byte offset of character nIndex (the length when the text is shorter).
int ByteOfCharacter(const char* pszText, int nIndex)
{
    int nByte = 0;
    for (int n = 0; pszText[nByte] != '\0'; ++nByte)
    {
        if (IsContinuation(pszText[nByte]))
            continue;
        if (n++ == nIndex)
            return nByte;
    }
    return nByte;
}

bool IsWordBreak(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

int CountCharacters(const char* pszText)
{
    int nCount = 0;
    for (const char* p = pszText ? pszText : ""; *p != '\0'; ++p)
        nCount += IsContinuation(*p) ? 0 : 1;
    return nCount;
}

String LeftCharacters(const String& text, int nCount)
{
    return MidCharacters(text, 0, nCount);
}

String MidCharacters(const String& text, int nStart, int nCount)
{
    const char* pszText = text.c_str() ? text.c_str() : "";
    if (nCount <= 0 || nStart < 0)
        return String();
    const int nFirst = ByteOfCharacter(pszText, nStart);
    // The second search starts at nFirst, so its result is relative and is added back. For "aéb"
    // with start 1 and count 1, nFirst is 1, the search in "éb" gives 2, and Mid takes two bytes
    // from offset 1.
    const int nEnd = nFirst + ByteOfCharacter(pszText + nFirst, nCount);
    return text.Mid(nFirst, nEnd - nFirst);
}

int CountWords(const char* pszText)
{
    if (!pszText)
        return 0;
    int nWords = 0;
    const char* p = pszText;
    while (*p != '\0')
    {
        const char* pEnd = p;
        while (*pEnd != '\0' && !IsWordBreak(*pEnd))
            ++pEnd;
        if (pEnd == p)
            break;
        ++nWords;
        // Steps over one break character but stays on the terminator, so the loop ends there and
        // does not read past the text.
        p = *pEnd != '\0' ? pEnd + 1 : pEnd;
    }
    return nWords;
}

void MeasureLines(const char* pszText, int& nLines, int& nLongest)
{
    // Empty text is one line of length 0. "ab\ncde" gives 2 lines and a longest of 3; a '\r'
    // counts as a column.
    nLines = 1;
    nLongest = 0;
    int nColumn = 0;
    for (const char* p = pszText ? pszText : ""; *p != '\0'; ++p)
    {
        if (*p == '\n')
        {
            ++nLines;
            nColumn = 0;
            continue;
        }
        if (!IsContinuation(*p) && ++nColumn > nLongest)
            nLongest = nColumn;
    }
}

int CountUtf16Units(const char* pszText)
{
    int nUnits = 0;
    for (const char* p = pszText ? pszText : ""; *p != '\0'; ++p)
    {
        const auto c = static_cast<unsigned char>(*p);
        if (!IsContinuation(*p))
            nUnits += c >= 0xF0u ? 2 : 1;
    }
    return nUnits;
}

String LeftUtf16Units(const String& text, int nUnits)
{
    const char* pszText = text.c_str() ? text.c_str() : "";
    int nUsed = 0;
    int nByte = 0;
    while (pszText[nByte] != '\0')
    {
        const auto c = static_cast<unsigned char>(pszText[nByte]);
        const int nCost = c >= 0xF0u ? 2 : 1;
        // Stops before a character that would not fit whole: with a limit of 2, "a" followed by a
        // four-byte character keeps only the "a".
        if (nUsed + nCost > nUnits)
            break;
        nUsed += nCost;
        ++nByte;
        while (pszText[nByte] != '\0' && IsContinuation(pszText[nByte]))
            ++nByte;
    }
    return text.Left(nByte);
}
