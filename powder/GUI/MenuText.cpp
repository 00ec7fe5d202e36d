/*
 * Draws menu texts through a common sequence: style, content, position, draw. Each route passes
 * through DrawAndRecord, which also notes what was drawn when RecordMenuTextsInto has set a list.
 * Positions and sizes are in normalised units, two of them across the screen, and helpers convert
 * to and from reference pixels. The remaining functions supply faded colours, localised strings
 * and the blend states.
 */
#include "powder/GUI/MenuText.h"

#include "coreengine/Graphics/GraphicsDeviceResource.h"
#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "coreengine/Graphics/Text/TextGameServices.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/Text/WideText.h"
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "coreengine/XML/XMLText.h"
#include "powder/App/GameManager.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"

#include <utility>

namespace
{

// Not owned: the vector must outlive the recording, which lasts until RecordMenuTextsInto is
// called with null.
std::vector<TMenuTextRecord>* gpTextRecords = nullptr;

void DrawAndRecord(CTextObject& text, D3DCOLOR dwColor)
{
    text.Draw();
    if (!gpTextRecords)
        return;
    // The values are copied because the same text object can be restyled for the next text; its
    // address only tells which object drew.
    TMenuTextRecord record;
    record.text = text.GetText().c_str();
    record.pObject = &text;
    record.x = text.m_vPosition.x;
    record.y = text.m_vPosition.y;
    record.dwFlags = text.GetFlags();
    record.fScale = text.m_fScale;
    record.dwColor = dwColor;
    gpTextRecords->push_back(std::move(record));
}

// The content comes as a callable so that the narrow and the wide overload share one path. It is
// set after the style, and the width is measured once the text has been drawn.
template <typename SetContent>
float DrawAt(CTextObject& text, SetContent setContent, DWORD dwFlags, float fScale, D3DCOLOR dwColor,
             const D3DXVECTOR3& vAt)
{
    text.SetFlags(dwFlags);
    // Undoes any stretch left on the object by an earlier use.
    text.m_fStretchX = 1.0f;
    text.m_fScale = fScale;
    text.SetColor(dwColor);
    setContent(text);
    text.SetPosition(vAt, nullptr);
    DrawAndRecord(text, dwColor);
    return DrawnMenuTextSize(text).x;
}
} // namespace

// A text drawn straight to the screen measures in screen pixels (the viewport spans the 16:9 area); one
// drawn through its target already in normalised units.
D3DXVECTOR2 DrawnMenuTextSize(const CTextObject& text)
{
    const RECT& box = text.GetTextRect();
    const float fWidth = static_cast<float>(box.right - box.left) * text.GetUnitsPerPixelX();
    const float fHeight = static_cast<float>(box.bottom - box.top) * text.GetUnitsPerPixelY();
    if (!text.IsDirectDraw())
        return D3DXVECTOR2(fWidth, fHeight);
    const D3DVIEWPORT9 viewport = GetTextGameServices().GetViewport();
    // Two units span the viewport, so 320 pixels in one 1280 wide give 0.5. An empty viewport
    // gives 0 instead of a division by zero.
    return D3DXVECTOR2(viewport.Width > 0 ? 2.0f * fWidth / static_cast<float>(viewport.Width) : 0.0f,
                       viewport.Height > 0 ? 2.0f * fHeight / static_cast<float>(viewport.Height) : 0.0f);
}

// Pixel rows count downwards and units upwards, so y is turned over: the pixel 0, 0 becomes -1, 1
// and the middle of the reference area becomes 0, 0.
D3DXVECTOR3 ReferencePoint(int px, int py)
{
    return D3DXVECTOR3(static_cast<float>(px) / (kGUIReferenceWidth / 2.0f) - 1.0f,
                       1.0f - static_cast<float>(py) / (kGUIReferenceHeight / 2.0f), 1.0f);
}

float DrawMenuFreeText(CTextObject& text, const String& what, DWORD dwFlags, float fScale, D3DCOLOR dwColor,
                       const D3DXVECTOR3& vAt)
{
    return DrawAt(
        text, [&what](CTextObject& t) { t.SetText(what); }, dwFlags, fScale, dwColor, vAt);
}

float DrawMenuFreeText(CTextObject& text, const char16_t* pszWhat, DWORD dwFlags, float fScale,
                       D3DCOLOR dwColor, const D3DXVECTOR3& vAt)
{
    return DrawAt(
        text, [pszWhat](CTextObject& t) { t.SetTextW(pszWhat); }, dwFlags, fScale, dwColor, vAt);
}

float DrawMenuTextAtPixel(CTextObject& text, const String& what, int px, int py, DWORD dwFlags, float fScale,
                          D3DCOLOR dwColor)
{
    text.SetFlags(dwFlags);
    text.m_fStretchX = 1.0f;
    text.m_fScale = fScale;
    text.SetColor(dwColor);
    text.SetText(what);
    text.SetPixelPosition(px, py, nullptr);
    DrawAndRecord(text, dwColor);
    // Normalised units span half the reference width each.
    return DrawnMenuTextSize(text).x * (kGUIReferenceWidth / 2.0f);
}

void DrawMenuTextAt(CTextObject& text, const String& value, float x, float y, DWORD dwFlags, float fScale,
                    D3DCOLOR dwColor)
{
    text.SetFlags(dwFlags);
    text.m_fStretchX = 1.0f;
    text.m_fScale = fScale;
    text.SetColor(dwColor);
    text.SetText(value);
    text.SetPosition(D3DXVECTOR3(x, y, 1.0f), nullptr);
    DrawAndRecord(text, dwColor);
}

void RecordMenuTextsInto(std::vector<TMenuTextRecord>* pRecords)
{
    gpTextRecords = pRecords;
}

D3DCOLOR FadedMenuColor(int nColor, float fFactor)
{
    // Without a game menu the colour stays 0, which is wholly transparent.
    D3DCOLOR dwColor = 0;
    if (const GameMenu* pMenu = GetGameMenu())
        pMenu->GetFadedGUIColor(&dwColor, nColor, fFactor);
    return dwColor;
}

String LocalizedMenuText(int nId)
{
    const char16_t* pszText = GetLocalizedStringsBank().GetString(nId);
    String text;
    XMLTextToString(pszText, static_cast<int>(WideTextLength(pszText)), text);
    return text;
}

void EnableMenuTextBlending()
{
    CWGraphicsDevice* pDevice = gGlobalGameManager ? gGlobalGameManager->GetGraphicsDevice() : nullptr;
    if (!pDevice)
        return;
    // The text's colour is weighted by its alpha and the screen's by the rest: at alpha 0.25 a
    // quarter of the text mixes with three quarters of what is there. The states are not restored
    // here, so they hold for later draws too.
    pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}
