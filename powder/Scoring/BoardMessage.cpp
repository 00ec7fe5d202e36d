/*
 * Copies text into the message's fixed buffer.
 */
#include "powder/Scoring/BoardMessage.h"

void CBoardMessage::SetText(const char16_t* pszText)
{
    int n = 0;
    for (; pszText && pszText[n] != 0 && n < kBoardMessageChars - 1; ++n)
        m_szText[n] = pszText[n];
    m_szText[n] = 0;
}

void CBoardMessage::SetTextA(const char* pszText)
{
    int n = 0;
    // Through unsigned char, so byte 0xE9 becomes 0x00E9 and not a sign-extended 0xFFE9.
    for (; pszText && pszText[n] != 0 && n < kBoardMessageChars - 1; ++n)
        m_szText[n] = static_cast<char16_t>(static_cast<unsigned char>(pszText[n]));
    m_szText[n] = 0;
}
