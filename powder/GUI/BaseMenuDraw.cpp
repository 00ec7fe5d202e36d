// The menu's drawing: its info texts and lines with the menu font (a window of 100 lines around the
// selection), and the corner frames of the highlight and the click flash.
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "coreengine/Graphics/Render/LineRender.h"
#include "coreengine/Graphics/Text/DirectTextPass.h"
#include "coreengine/Graphics/Text/TextGameServices.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/Text/WideText.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUILayerServices.h"
#include "powder/GUI/GUIPalette.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuText.h"

#include <algorithm>

namespace
{
constexpr DWORD kLineTextFlags = 0x1100;
constexpr float kFontScalePerTextScale = 0.0015f;
// At or below this scale DrawText returns before it draws any text, so a menu whose m_fTextScale
// is still 0 shows neither lines nor info texts.
constexpr float kTinyTextScale = 1e-6f;
constexpr D3DCOLOR kDimmedMore = 0xC3B991;
constexpr D3DCOLOR kMoreAbove = 0xC39169;
constexpr D3DCOLOR kMoreBelow = 0xFF730F;
constexpr float kMoreAlpha = 80.0f;
constexpr int kPauseMenuLines = 7;
constexpr float kFrameLineWidth = 1.5f;
constexpr float kLargestFlash = 1024.0f;

// Null while there is no graphics device, so callers test the result before they set render
// states.
CWGraphicsDevice* Device()
{
    CGraphicsDevice* pGraphics = GetGraphicsDevice();
    return pGraphics ? pGraphics->GetDeviceWrapper() : nullptr;
}

D3DCOLOR WithAlpha(D3DCOLOR rgb, float fAlpha)
{
    return WithAlphaFactor(rgb, fAlpha);
}

// The "more lines" marker's colour: alpha trunc(a x 80), kept to a byte.
D3DCOLOR MoreColour(D3DCOLOR rgb, float a)
{
    // The clamp comes before the cast because converting a negative float to an unsigned type is
    // undefined. With a = 0.5 the alpha is 40, or 0x28.
    const float alpha = std::clamp(a * kMoreAlpha, 0.0f, 255.0f);
    return (rgb & 0x00FFFFFFu) | (static_cast<D3DCOLOR>(alpha) << 24);
}

// Draws one text with the menu font and gives back its size in screen pixels.
void DrawMenuText(CTextObject& text, const char16_t* pszText, float x, float y, float fFontScale,
                  D3DCOLOR dwColor, float& width, float& height)
{
    // One text object serves the lines, caption, markers and info texts, so flags, stretch, scale,
    // colour and string are set again for each draw; otherwise the previous text's values would
    // carry over.
    text.SetFlags(kLineTextFlags);
    text.m_fStretchX = 1.0f;
    text.m_fScale = fFontScale;
    text.SetColor(dwColor);
    text.SetTextW(pszText);
    // A text the font draws straight to the screen places itself from the position as it draws; its
    // quad is never shown, so a list of a hundred lines does not lay out a hundred quads.
    if (text.IsDirectDraw() && !text.GetVideo())
        text.m_vPosition = D3DXVECTOR3(x, y, 1.0f);
    else
        text.SetPosition(D3DXVECTOR3(x, y, 1.0f), nullptr);
    text.Draw();
    const D3DXVECTOR2 size = DrawnMenuTextSize(text);
    const D3DVIEWPORT9 viewport = GetTextGameServices().GetViewport();
    // The size is in normalised units, where the viewport spans 2, hence the halving: 0.5 in a
    // viewport 1280 pixels wide is 320 pixels.
    width = size.x / 2.0f * static_cast<float>(viewport.Width);
    height = size.y / 2.0f * static_cast<float>(viewport.Height);
}
} // namespace

// Shows the menu's layers, then draws the info texts and either a caption or the line list. The
// layers are shown before the alpha and scale tests, so a fully faded menu, or one without a text
// scale, still has them shown.
void CBaseMenu::DrawText(float fAlpha)
{
    GameMenu* pMenu = GetGameMenu();
    const CGUILayer* pRoot = GetRoot();
    if (!pMenu || !pMenu->m_bShowMenus || (pRoot && pRoot->m_bPlaying && pRoot->IsOutsideMarkedRanges()))
        return;
    for (CGUILayer* pLayer : m_OwnedLayers)
        if (pLayer)
            pLayer->Show();
    if (m_pBackButton)
        m_pBackButton->Show();
    // DrawLines writes m_LineRects[i] without a bounds test, so the array must be grown before it
    // runs. Growing also clears the rectangles measured earlier; DrawLines fills those of its
    // window again.
    if (m_LineRects.GetSize() < m_Lines.GetSize())
    {
        m_LineRects.Resize(m_Lines.GetSize());
        for (RECT& rect : m_LineRects)
            rect = RECT{0, 0, 0, 0};
    }
    const float a = pMenu->m_fGUIAlpha * fAlpha;
    if (a <= 0.0f || m_fTextScale <= kTinyTextScale || !pMenu->m_pMenuText)
        return;
    if (CWGraphicsDevice* pDevice = Device())
    {
        pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    CTextObject& text = *pMenu->m_pMenuText;
    // Every text of the menu goes into one pass of the menu font.
    const CDirectTextPass pass(text);
    float width = 0.0f;
    float height = 0.0f;
    for (const InfoText& info : m_InfoTexts)
    {
        char16_t wide[kMenuLineCapacity * 4] = {};
        Utf8ToWideText(wide, sizeof(wide) / sizeof(wide[0]), info.m_Text.c_str());
        DrawMenuText(text, wide, info.m_fX + pMenu->m_fFrontX, info.m_fY,
                     info.m_fScale * kFontScalePerTextScale, WithAlpha(info.m_dwColor, a), width, height);
    }
    const bool dimmed = fAlpha < 1.0f;
    // A menu that owns layers shows just the selected line's text, as a caption, unless
    // m_bFullList is set. The caption path measures no line rectangles.
    if (!m_OwnedLayers.IsEmpty() && !m_bFullList)
        DrawCaption(dimmed);
    else
        DrawLines(a, dimmed);
}

// Draws the selected line alone, offset from the root's centre by m_vLineOrigin and without the
// line's eased scale. With no selection, or one past the end, it draws nothing.
void CBaseMenu::DrawCaption(bool bDimmed)
{
    GameMenu* pMenu = GetGameMenu();
    if (m_Lines.IsEmpty() || m_nSelection < 0 || m_nSelection >= m_Lines.GetSize())
        return;
    const D3DXVECTOR3 origin = GetRoot() ? GetRoot()->GetRenderCentre() : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DCOLOR colour = 0;
    pMenu->GetFadedGUIColor(&colour, kGUIColorCaption, 1.0f);
    const D3DCOLOR alpha = colour >> 24;
    // This is whole-number division: an alpha of 255 becomes 170, or 127 when dimmed.
    const D3DCOLOR reduced = bDimmed ? alpha / 2 : alpha / 3 * 2;
    colour = (colour & 0x00FFFFFFu) | (reduced << 24);
    float width = 0.0f;
    float height = 0.0f;
    DrawMenuText(*pMenu->m_pMenuText, m_Lines[m_nSelection].m_szText, origin.x + m_vLineOrigin[0],
                 origin.y + m_vLineOrigin[1], m_fTextScale * kFontScalePerTextScale, colour, width, height);
}

// Draws the window of lines and records each one's pixel rectangle and unscaled height on the way.
// The pointer test and the line highlight read those rectangles, so a line outside the window
// keeps the rectangle it had before.
void CBaseMenu::DrawLines(float a, bool bDimmed)
{
    GameMenu* pMenu = GetGameMenu();
    CTextObject& text = *pMenu->m_pMenuText;
    const D3DXVECTOR3 root = GetRoot() ? GetRoot()->GetRenderCentre() : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const float x = root.x + m_vLineOrigin[0];
    const float originY = root.y + m_vLineOrigin[1];
    const float fontScale = m_fTextScale * kFontScalePerTextScale;
    const D3DVIEWPORT9 viewport = GetTextGameServices().GetViewport();
    const auto viewWidth = static_cast<float>(viewport.Width);
    const auto viewHeight = static_cast<float>(viewport.Height);
    float width = 0.0f;
    float height = 0.0f;
    if (m_nFirstVisibleLine > 0)
        DrawMenuText(text, u" ...", x, originY - m_fLineSpacing, fontScale,
                     MoreColour(bDimmed ? kDimmedMore : kMoreAbove, a), width, height);
    const int first = std::max(m_nFirstVisibleLine, 0);
    const int end = std::min(first + kMenuLineWindow, m_Lines.GetSize());
    // While the cursor is shown, a list-door menu marks no line as selected; FadeItemsAndLines
    // applies the same rule to the line scale.
    const bool noSelectedLine = (m_dwFlags & MENUF_LIST_DOOR) && pMenu->m_bCursorShown;
    const bool pauseLayout = pMenu->m_eState == GMS_PAUSE && m_Lines.GetSize() == kPauseMenuLines;
    float y = originY;
    for (int i = first; i < end; ++i)
    {
        MenuLine& line = m_Lines[i];
        const bool selected = i == m_nSelection && !noSelectedLine;
        const bool last = pauseLayout && i == m_Lines.GetSize() - 1;
        // Text and rectangle both use lineY, so the pointer test and the highlight follow the last
        // pause line to its place two spacings further on.
        const float lineY = last ? y + 2.0f * m_fLineSpacing : y;
        D3DCOLOR colour = 0;
        if (selected)
            pMenu->GetFadedGUIColor(&colour, kGUIColorSelectedLine, bDimmed ? 0.75f : 1.0f);
        else if (last)
            pMenu->GetFadedGUIColor(&colour, kGUIColorWarning, 1.0f);
        else
            pMenu->GetFadedGUIColor(&colour, kGUIColorUnselectedLine, bDimmed ? 0.3f : 1.0f);
        DrawMenuText(text, line.m_szText, x, lineY, fontScale * line.m_fScale, colour, width, height);
        RECT& rect = m_LineRects[i];
        // Normalised x runs from -1 at the left, and y from 1 at the top, so y is flipped. In a
        // 1280 x 720 viewport, x = -0.5 gives left 320; lineY = 0.5 with a height of 30 gives top
        // 180 - 15 = 165.
        rect.left = static_cast<LONG>((x + 1.0f) / 2.0f * viewWidth);
        rect.top = static_cast<LONG>((1.0f - lineY) / 2.0f * viewHeight - height / 2.0f);
        rect.right = rect.left + static_cast<LONG>(width);
        rect.bottom = rect.top + static_cast<LONG>(height);
        // Dividing by the scale keeps the layout still while a selected line grows: 36 pixels of
        // 720 at scale 1.2 is stored as 0.1 / 1.2, about 0.083.
        line.m_fHeight =
            viewHeight > 0.0f && line.m_fScale != 0.0f ? height / viewHeight * 2.0f / line.m_fScale : 0.0f;
        // The step takes half of this line's height and half of the next one's. The next height
        // dates from an earlier draw and is 0 before the first, so the spacing settles on the
        // second frame.
        if (i + 1 < end)
            y -= (line.m_fHeight + m_Lines[i + 1].m_fHeight) / 2.0f;
        y += m_fLineSpacing;
    }
    if (end < m_Lines.GetSize())
    {
        const float drawn = static_cast<float>(end - first);
        DrawMenuText(text, u" ...", x, originY + (drawn - 0.5f) * m_fLineSpacing, fontScale,
                     bDimmed ? MoreColour(kDimmedMore, a) : WithAlpha(kMoreBelow, a), width, height);
    }
}

// Draws the highlight set by the input step, then the click flash. An open message box suppresses
// the flash, and also the highlight of any menu but the box's own.
void CBaseMenu::DrawHighlights()
{
    const GameMenu* pMenu = GetGameMenu();
    const bool transition = pMenu && pMenu->m_bTransition;
    const bool boxOpen = pMenu && pMenu->m_bMessageBoxOpen;
    const bool ownBox = pMenu && pMenu->m_pMessageBoxMenu == this;
    if (m_dwHighlightColor && !transition && (!boxOpen || ownBox))
        DrawCornerFrame(m_vHighlightMin, m_vHighlightMax, m_dwHighlightColor, m_fHighlightSize);
    if (m_dwFlashColor && !boxOpen && m_fHighlightSize >= 0.0f && m_fFlashSize <= kLargestFlash)
    {
        // The flash keeps its own colour but takes its alpha from the faded white GUI colour;
        // without a game menu it is opaque.
        D3DCOLOR faded = 0xFF000000u;
        if (pMenu)
            pMenu->GetFadedGUIColor(&faded, kGUIColorWhite, 1.0f);
        DrawCornerFrame(m_vFlashMin, m_vFlashMax, (m_dwFlashColor & 0x00FFFFFFu) | (faded & 0xFF000000u),
                        m_fFlashSize);
    }
    // The highlight lasts for one draw: unless an input step sets it again, the next frame has
    // none. The flash colour is left as it is.
    m_dwHighlightColor = 0;
}

void DrawCornerFrame(const float afMin[2], const float afMax[2], D3DCOLOR dwColor, float fSize)
{
    CLineRender* pLines = GetLineRender();
    if (!pLines)
        return;
    const D3DVIEWPORT9 letterbox = GetGUIBackBufferLetterbox();
    const D3DVIEWPORT9 viewport = GetGUIViewport();
    if (letterbox.Width == 0 || letterbox.Height == 0)
        return;
    // Rectangles arrive in back-buffer pixels and are rescaled from the letterbox to the current
    // viewport. With both at X = 0, a letterbox 1280 wide and a viewport 640 wide, x = 320 becomes
    // 160.
    const float kx = static_cast<float>(viewport.Width) / static_cast<float>(letterbox.Width);
    const float ky = static_cast<float>(viewport.Height) / static_cast<float>(letterbox.Height);
    const auto mapX = [&](float x)
    { return (x - static_cast<float>(letterbox.X)) * kx + static_cast<float>(viewport.X); };
    const auto mapY = [&](float y)
    { return (y - static_cast<float>(letterbox.Y)) * ky + static_cast<float>(viewport.Y); };
    const float left = mapX(afMin[0]);
    const float top = mapY(afMin[1]);
    const float right = mapX(afMax[0]);
    const float bottom = mapY(afMax[1]);
    // An arm takes at most a quarter of its side, so opposite brackets never meet: on a mapped
    // width of 40, a size of 20 is cut to 10 and the middle 20 pixels stay open.
    const float sx = std::min(fSize, (right - left) / 4.0f);
    const float sy = std::min(fSize, (bottom - top) / 4.0f);
    const float corners[4][6] = {
        {left + sx, top, left, top, left, top + sy},
        {right - sx, top, right, top, right, top + sy},
        {right - sx, bottom, right, bottom, right, bottom - sy},
        {left + sx, bottom, left, bottom, left, bottom - sy},
    };
    for (const float* corner : corners)
        pLines->AddPolyline(corner, 3, dwColor, kFrameLineWidth);
    // Depth testing is turned off before the flush so that scene depth cannot hide the frame. It
    // is not turned back on here.
    if (CWGraphicsDevice* pDevice = Device())
        pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    pLines->Flush();
}
