/*
 * Works out which leaderboard rows surround the player and shortens a name that is too wide for
 * its column. MiniRowWindow is plain index arithmetic. FitMiniRowName draws the name once off the
 * screen to measure it, and MiniNameKeptLength turns that width into a character count.
 */
#include "powder/GUI/MiniLeaderboard.h"

#include "coreengine/Graphics/Text/TextObject.h"
#include "powder/GUI/MenuText.h"

#include <cstring>

namespace
{
// Reference pixels per normalised unit across the screen.
constexpr float kPixelsPerUnitX = 640.0f;
constexpr float kOffScreen = 10.0f;
} // namespace

TMiniRowWindow MiniRowWindow(int nPosition, int nRows, bool bTopList)
{
    TMiniRowWindow window;
    unsigned nStart = 0;
    if (bTopList)
        window.nOwnRow = 0;
    else
    {
        window.nOwnRow = nPosition - 1;
        // Unsigned on purpose: a position of 0 or -1 puts the window past every row, so none is shown.
        nStart = nPosition == 1 || nPosition == 2 ? 0u : static_cast<unsigned>(nPosition) - 3u;
    }
    unsigned nEnd = nStart + kMiniRows;
    const auto nCount = static_cast<unsigned>(nRows < 0 ? 0 : nRows);
    // Near the list's end the window slides back to stay full: position 7 of 7 first gives rows 4
    // to 8, then 3 to 7. With fewer than four rows it merely ends at the last one.
    if (nCount < nEnd)
    {
        nEnd = nCount;
        if (nCount >= kMiniRows)
            nStart = nCount - kMiniRows;
    }
    if (nStart >= nEnd)
        return TMiniRowWindow{0, 0, window.nOwnRow};
    window.nStart = static_cast<int>(nStart);
    window.nEnd = static_cast<int>(nEnd);
    return window;
}

int MiniNameKeptLength(float fWidth, int nLength)
{
    if (fWidth <= kMiniNameWidth || nLength <= 0)
        return nLength;
    const float c = fWidth / static_cast<float>(nLength);
    int nCount = nLength;
    while (fWidth > kMiniNameWidth && nCount > 0)
    {
        --nCount;
        fWidth -= c;
    }
    // A cut of one character is not made, since "..." would take its place: 130 pixels over 10
    // characters stays whole, while 150 pixels keeps 8.
    return nCount < nLength - 1 ? nCount : nLength;
}

String FitMiniRowName(CTextObject& text, const char* pszName, float fScale)
{
    String name(pszName ? pszName : "");
    text.m_fScale = fScale;
    text.SetText(name);
    text.SetPosition(D3DXVECTOR3(kOffScreen, kOffScreen, 1.0f), nullptr);
    text.RenderText();
    const float fWidth = DrawnMenuTextSize(text).x * kPixelsPerUnitX;
    const int nLength = name.Length();
    int nKept = MiniNameKeptLength(fWidth, nLength);
    // Never inside a character of several bytes.
    while (nKept > 0 && nKept < nLength && (static_cast<unsigned char>(name.c_str()[nKept]) & 0xC0u) == 0x80u)
        --nKept;
    if (nKept >= nLength)
        return name;
    String cut = name.Left(nKept);
    cut += "...";
    return cut;
}
