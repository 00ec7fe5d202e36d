/*
 * Draws the rank bar's texts with two text objects borrowed from the game menu. In layout 0
 * without top rank, the name and its label sit side by side to the left of the bar's fill.
 * Otherwise a label and the name form one centred line. The points still missing are added on both
 * routes unless the bar shows the top rank. Colours come from the GUI palette, faded by the bar's
 * own alpha.
 */
#include "powder/GUI/RankBar.h"

#include "coreengine/Graphics/Text/DirectTextPass.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUIPalette.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuText.h"

namespace
{

constexpr DWORD kTextRightAligned = 0x1200;
constexpr int kColorLabel = 10;
constexpr float kNameScale = 0.0005f;
constexpr float kLineScale = 0.00035f;
constexpr float kTopRankMenuScale = 0.0003f;
constexpr float kNumberScale = 0.0004f;
constexpr int kTopRankMenuX = 377;
constexpr int kNameGap = 20;
constexpr int kLabelGap = 10;
constexpr int kLineRise = 35;

// Half the reference width counts as one unit, so pixel gaps can be added to text widths and point
// coordinates.
float PixelsToUnits(int nPixels)
{
    return static_cast<float>(nPixels) / (kGUIReferenceWidth / 2.0f);
}

D3DCOLOR PaletteAt(int nIndex, float fAlpha)
{
    return WithAlphaFactor(GetGUIPaletteRGB(nIndex), fAlpha);
}

} // namespace

void CRankBar::DrawTexts()
{
    GameMenu* pMenu = GetGameMenu();
    // Both text objects are bound to references below, whichever route follows, so both must
    // exist.
    if (!pMenu || !pMenu->m_pMenuText || !pMenu->m_pLabelText)
        return;
    EnableMenuTextBlending();
    CTextObject& first = *pMenu->m_pMenuText;
    CTextObject& second = *pMenu->m_pLabelText;
    if (m_nLayout == 0 && !m_bTopRank)
    {
        // The name, its label and the points still missing share one pass of the font.
        const CDirectTextPass pass(second);
        const D3DXVECTOR3 vName = ReferencePoint(m_nFillLeft - kNameGap, m_nBarY);
        // The returned width places the label: also right-aligned, it ends kLabelGap pixels before
        // the name's left edge.
        const float w = DrawMenuFreeText(second, m_sShownName, kTextRightAligned, kNameScale,
                                         PaletteAt(kGUIColorHighlight, m_fAlpha), vName);
        DrawMenuFreeText(second, String("Popularity"), kTextRightAligned, kNameScale,
                         PaletteAt(kColorLabel, m_fAlpha),
                         D3DXVECTOR3(vName.x - w - PixelsToUnits(kLabelGap), vName.y, 1.0f));
        DrawMissingPoints(second);
        return;
    }
    {
        const bool bMenuTop = m_nLayout == 0 && m_bTopRank;
        const float fScale = bMenuTop ? kTopRankMenuScale : kLineScale;
        const char* pszLabel = m_bTopRank ? "Top Rank:" : "Popularity:";
        String whole;
        whole.Format("%s %s", pszLabel, m_sShownName.c_str());
        const int centreX = bMenuTop ? kTopRankMenuX : m_nBarX;
        const int y = m_bTopRank ? m_nBarY : m_nBarY - kLineRise;
        const D3DXVECTOR3 vCentre = ReferencePoint(centreX, y);
        // The pass object lives until this block closes, so it is gone before DrawMissingPoints
        // draws with the other text object.
        const CDirectTextPass pass(first);
        // Measured first, in ink without alpha (which draws nothing), so the two colours make one
        // centred line.
        const float total = DrawMenuFreeText(first, whole, kMenuTextLeft, fScale, 0, vCentre);
        const float left = vCentre.x - total / 2.0f;
        const float label =
            DrawMenuFreeText(first, String(pszLabel), kMenuTextLeft, fScale, PaletteAt(kColorLabel, m_fAlpha),
                             D3DXVECTOR3(left, vCentre.y, 1.0f));
        DrawMenuFreeText(first, m_sShownName, kMenuTextLeft, fScale, PaletteAt(kGUIColorHighlight, m_fAlpha),
                         D3DXVECTOR3(left + label + PixelsToUnits(kLabelGap), vCentre.y, 1.0f));
    }
    if (!m_bTopRank)
        DrawMissingPoints(second);
}

void CRankBar::DrawMissingPoints(CTextObject& text) const
{
    String missing;
    // Progress must not exceed the total, since %u would print a difference below zero as a number
    // in the billions. A total of 500 with progress 380 prints 120.
    missing.Format("%u", m_nShownTotal - m_nShownProgress);
    DrawMenuFreeText(text, missing, kMenuTextCentred, kNumberScale, PaletteAt(kGUIColorHighlight, m_fAlpha),
                     ReferencePoint(m_nNumberX, m_nBarY));
}
