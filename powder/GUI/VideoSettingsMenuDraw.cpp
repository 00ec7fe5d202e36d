// The video settings screen's texts: the title, each row's value between its arrows, the button
// labels and the countdown of the keep-or-restore question.
#include "coreengine/Graphics/Text/TextObject.h"
#include "powder/App/DisplayState.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUIPalette.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuText.h"
#include "powder/GUI/VideoSettingsMenu.h"

#include <algorithm>

namespace
{

constexpr float kFontScalePerTextScale = 0.0015f;
// The countdown gets two thirds of the title's font scale: 0.001 against 0.0015 for the same
// m_fTextScale.
constexpr float kCountdownScalePerTextScale = 0.001f;
constexpr float kValueColumn = 0.9f;
constexpr float kLabelRise = 0.15f;
// About 80 / 255, so an unlit label has an alpha of about 80 out of 255 when the menu's
// m_fGUIAlpha is 1.
constexpr float kLabelAlpha = 0.3137255f;
constexpr int kPaletteTitle = 19;
constexpr int kPaletteValue = 12;
constexpr int kPaletteLabel = 9;
constexpr int kPaletteLabelLit = 1;
constexpr int kPaletteCountdown = 8;

// m_nAspectGroup indexes this table directly, so its order has to follow EAspectGroup.
constexpr const char16_t* kGroupNames[CVideoSettingsMenu::kGroupCount] = {u"16:10 Wide", u"16:9 Wide",
                                                                          u"4:3 Std"};
// Indexed by the Detail setting, which DrawValues limits to 2; a further name here needs that
// limit raised as well.
constexpr const char16_t* kDetailNames[] = {u"Low", u"Medium", u"High"};

// Replaces the top byte of the colour and keeps red, green and blue. The clamp matters because the
// shift would drop the higher bits: 300 becomes 255 here, while unclamped it would wrap round to a
// faint 44.
D3DCOLOR WithAlpha(D3DCOLOR colour, int nAlpha)
{
    return (colour & 0x00FFFFFFu) | (static_cast<D3DCOLOR>(std::clamp(nAlpha, 0, 255)) << 24);
}

} // namespace

String CVideoSettingsMenu::ResolutionText() const
{
    TDisplayState display = CurrentDisplay();
    // A null mode leaves the size of the current display in place, so the row has a text in that
    // case too.
    if (const TGraphicsResolution* pMode = DisplayMode(m_nModeIndex))
    {
        display.nWidth = pMode->nWidth;
        display.nHeight = pMode->nHeight;
    }
    String text;
    text.Format("%u x %u", display.nWidth, display.nHeight);
    return text;
}

// With the cursor shown, the hovered item is turned into its row: items 1 and 2 are the arrows of
// row 0, items 3 and 4 give (3 - 1) / 2 = (4 - 1) / 2 = 1. The door at 0 and the items after the
// last arrow give -1. Without the cursor, m_nSelection is already a row number, but only while
// m_bInLineList is set.
int CVideoSettingsMenu::HighlightedRow() const
{
    const GameMenu* pMenu = GetGameMenu();
    if (pMenu && pMenu->m_bCursorShown)
        return m_nHovered >= 1 && m_nHovered <= 2 * kRowCount ? (m_nHovered - 1) / 2 : -1;
    return m_bInLineList ? m_nSelection : -1;
}

// Draws nothing until the menu and its text object exist; DrawCountdown and DrawButtonLabels use
// the menu unchecked and rely on that test. The row values and the unlit labels take their opacity
// from the menu's m_fGUIAlpha, while fAlpha goes only to the lit button label.
void CVideoSettingsMenu::Render(float fAlpha)
{
    GameMenu* pMenu = GetGameMenu();
    if (!pMenu || !pMenu->m_pMenuText)
        return;
    CTextObject& text = *pMenu->m_pMenuText;
    const int a = static_cast<int>(pMenu->m_fGUIAlpha * 255.0f);
    const float fontScale = m_fTextScale * kFontScalePerTextScale;
    DrawCountdown(text);
    D3DCOLOR colour = 0;
    DrawMenuFreeText(text, u"Video Settings", kMenuTextCentred, fontScale,
                     *pMenu->GetFadedGUIColor(&colour, kPaletteTitle, 1.0f), ReferencePoint(640, 270));
    DrawValues(text, fontScale, a);
    DrawButtonLabels(text, fontScale, fAlpha);
}

// Past the ten seconds the question closes unanswered; the next update brings the old display back.
void CVideoSettingsMenu::DrawCountdown(CTextObject& text)
{
    GameMenu* pMenu = GetGameMenu();
    const int left = SecondsLeft();
    if (left < 0)
        return;
    if (IsKeepTimeOver())
    {
        // Only the box's flag changes here; the countdown's own state is left as it is for the
        // update to act on.
        pMenu->m_bMessageBoxOpen = 0;
        return;
    }
    String line;
    line.Format("( previous settings will be restored in %d seconds )", left);
    D3DCOLOR colour = 0;
    GetGUIColor(&colour, kPaletteCountdown, 1.0f);
    // Alpha 255 keeps the countdown fully opaque, whatever the menu's own fade is at that moment.
    DrawMenuFreeText(text, line, kMenuTextCentred, m_fTextScale * kCountdownScalePerTextScale,
                     WithAlpha(colour, 255), ReferencePoint(640, 570));
}

// Draws the values from the top row down, each centred on one column, and then sets that row's two
// arrows around the text just drawn. The arrows therefore depend on the width measured in the same
// pass, and a longer value pushes them apart.
void CVideoSettingsMenu::DrawValues(CTextObject& text, float fScale, int nAlpha)
{
    const D3DXVECTOR3 root = GetRoot() ? GetRoot()->GetRenderCentre() : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const float x = root.x + m_vLineOrigin[0] + kValueColumn;
    float y = root.y + m_vLineOrigin[1];
    const int lit = HighlightedRow();
    // The setting is used as an index into the three detail names, so anything above 2 is shown as
    // High.
    const std::uint32_t detail = std::min<std::uint32_t>(gGameSettings.Detail, 2);
    const String resolution = ResolutionText();
    for (int row = 0; row < kRowCount && row < m_Lines.GetSize(); ++row)
    {
        D3DCOLOR colour = 0;
        GetGUIColor(&colour, kPaletteValue, 1.0f);
        // Rows that are not highlighted get half the opacity: 127 when the highlighted one has
        // 255.
        colour = WithAlpha(colour, row == lit ? nAlpha : nAlpha / 2);
        const D3DXVECTOR3 at(x, y, 1.0f);
        float width = 0.0f;
        // The highlighted value is drawn a little wider.
        const float base = fScale * (row == lit ? 1.02f : 1.0f);
        float scale = base;
        switch (row)
        {
        case ROW_ASPECT:
            scale = base * 0.9f;
            width = DrawMenuFreeText(text, kGroupNames[m_nAspectGroup], kMenuTextCentred, scale, colour, at);
            break;
        case ROW_RESOLUTION:
            scale = base * 0.9f * 0.75f;
            width = DrawMenuFreeText(text, resolution, kMenuTextCentred, scale, colour, at);
            break;
        case ROW_FULL_SCREEN:
            width =
                DrawMenuFreeText(text, m_bFullScreen ? u"YES" : u"NO", kMenuTextCentred, scale, colour, at);
            break;
        case ROW_DETAIL:
            width = DrawMenuFreeText(text, kDetailNames[detail], kMenuTextCentred, scale, colour, at);
            break;
        default:
            width = DrawMenuFreeText(text, m_bVSync ? u"YES" : u"NO", kMenuTextCentred, scale, colour, at);
            break;
        }
        // Half the text plus a margin of 0.05, but at least 0.15 so that short values do not pull
        // the arrows together. A width of 0.4 gives 0.25; a width of 0.1 would give 0.1 and is
        // raised to 0.15.
        const float d = std::max(0.15f, width / 2.0f + 0.05f);
        for (int side = 0; side < 2; ++side)
        {
            // Two entries per row, left then right, in the same order as PreviousArrowItem and
            // NextArrowItem number them.
            CGUILayer* pArrow = m_aArrows[2 * row + side];
            if (!pArrow)
                continue;
            // The left arrow is the same layer mirrored by a horizontal scale of -1.
            pArrow->SetTransform(D3DXVECTOR3(side == 0 ? x - d : x + d, y, 0.0f),
                                 D3DXVECTOR3(side == 0 ? -1.0f : 1.0f, 1.0f, 1.0f), kGUIReferenceWidth,
                                 kGUIReferenceHeight, 0);
        }
        // Steps from the middle of this line to the middle of the next. The spacing is subtracted
        // from the step, so a negative one moves the rows apart: two heights of 0.2 with a spacing
        // of -0.1 give 0.2 + 0.1 = 0.3.
        if (row + 1 < m_Lines.GetSize())
            y -= (m_Lines[row].m_fHeight + m_Lines[row + 1].m_fHeight) / 2.0f - m_fLineSpacing;
    }
}

void CVideoSettingsMenu::DrawButtonLabels(CTextObject& text, float fScale, float fAlpha)
{
    GameMenu* pMenu = GetGameMenu();
    // Inside the line list m_nSelection counts rows, not items, so it must not be compared with
    // the button indices; -1 matches neither button.
    const int lit = pMenu->m_bCursorShown ? m_nHovered : (m_bInLineList ? -1 : m_nSelection);
    const int b = static_cast<int>(pMenu->m_fGUIAlpha * 255.0f * kLabelAlpha);
    const struct
    {
        int nItem;
        const char16_t* pszLabel;
    } labels[] = {{BackItem(), u"Back"}, {ApplyItem(), u"Apply"}};
    for (const auto& label : labels)
    {
        const CGUILayer* pButton = m_ItemLayers[label.nItem];
        D3DCOLOR colour = 0;
        if (label.nItem == lit)
            pMenu->GetFadedGUIColor(&colour, kPaletteLabelLit, fAlpha);
        else
            colour = WithAlpha(*GetGUIColor(&colour, kPaletteLabel, 1.0f), b);
        DrawMenuFreeText(text, label.pszLabel, kMenuTextCentred, fScale, colour,
                         pButton->m_vPosition + D3DXVECTOR3(0.0f, kLabelRise, 0.0f));
    }
}
