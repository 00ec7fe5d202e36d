#pragma once

#include <cfloat>
#include <cstdint>

// The two message queues of the score boards: the ticker of the total-score board, and the stunt
// board's (which only ever holds its resting message).
inline constexpr int kTickerQueue = 0;
inline constexpr int kStuntQueue = 1;
inline constexpr int kBoardMessageChars = 64;

// One message of a score board's queue: shown for its display time once it reaches the ticker, and
// dropped unseen when its life runs out while it waits. The queue that holds it owns it.
class CBoardMessage
{
public:
    // Copies the text, cutting it to 63 characters and the terminator; null is the empty text.
    void SetText(const char16_t* pszText);
    // The same from narrow (ASCII) text.
    void SetTextA(const char* pszText);

    std::uint32_t m_nId = 0;
    // Higher comes first; equal priorities keep their order of arrival.
    std::uint32_t m_nPriority = 0;
    char16_t m_szText[kBoardMessageChars] = {};
    float m_fDisplayTime = FLT_MAX;
    float m_fLife = FLT_MAX;
};
