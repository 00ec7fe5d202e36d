#include "coreengine/Graphics/Text/TextObject.h"

#include "coreengine/Graphics/Font/FontRenderer.h"
#include "coreengine/Graphics/Font/GlyphBatch.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/Text/KeptGlyphs.h"
#include "coreengine/Graphics/Text/TextGameServices.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"

#include <algorithm>

namespace
{
// The text's room in the target: a 5-pixel margin, and one pixel off the far edges.
constexpr LONG kTargetMargin = 5;
constexpr LONG kDirectLayoutSize = 20000;
constexpr D3DCOLOR kTargetTextColour = 0xFFFFFFFFu;

// What a shared target holds: the text last drawn into it and what that drawing was made from. The
// text drawn again unchanged finds its drawing still there (a score board's ticker every frame).
struct TTargetDrawing
{
    const CTextObject* pText = nullptr;
    const CBaseRenderTarget* pTarget = nullptr;
    const CFontRenderer* pFont = nullptr;
    RECT box{};
    bool bWhole = false;
};
TTargetDrawing gTargetDrawing;

bool SameBox(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

CWGraphicsDevice* Device()
{
    CGraphicsDevice* graphics = GetGraphicsDevice();
    return graphics ? graphics->GetDeviceWrapper() : nullptr;
}

// Whether the device already blends as ApplyBlendStates would set it for the mode.
bool BlendsAs(int blendMode)
{
    CWGraphicsDevice* device = Device();
    if (!device)
        return true;
    DWORD enabled = FALSE;
    DWORD source = 0;
    DWORD destination = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &enabled);
    if (enabled != TRUE)
        return false;
    if (blendMode != 0 && blendMode != 1)
        return true;
    device->GetRenderState(D3DRS_SRCBLEND, &source);
    device->GetRenderState(D3DRS_DESTBLEND, &destination);
    return source == D3DBLEND_SRCALPHA &&
           destination == static_cast<DWORD>(blendMode == 0 ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
}
} // namespace

void CTextObject::ApplyBlendStates() const
{
    CWGraphicsDevice* device = Device();
    if (!device)
        return;
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    if (m_nBlendMode != 0 && m_nBlendMode != 1)
        return;
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, m_nBlendMode == 0 ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
}

void CTextObject::SelectOwnTechnique()
{
    // The effect is shared through the device's cache; another object may have chosen another of
    // its techniques since this one chose its own.
    if (m_pEffect && m_hOwnTechnique)
        m_pEffect->SetTechnique(m_hOwnTechnique);
}

void CTextObject::MeasureInTarget()
{
    m_rcText = RECT{kTargetMargin, kTargetMargin, m_nTargetWidth - 1, m_nTargetHeight - 1};
    if (m_bWideText)
        m_pFont->MeasureTextW(m_wszText, WideLength(), &m_rcText, m_dwFlags);
    else
        m_pFont->MeasureText(m_strText.c_str(), -1, &m_rcText, m_dwFlags);
}

void CTextObject::DrawIntoTarget()
{
    CTextGameServices& game = GetTextGameServices();
    CWGraphicsDevice* device = Device();
    game.SetViewportSet(0);
    m_pRenderTarget->Begin(0);
    if (device)
    {
        // Only the part of the shared target the quad shows needs clearing: the text's box and its
        // margin, or everything when the quad shows the whole texture.
        const D3DRECT shown{std::max<LONG>(m_rcText.left - kTargetMargin, 0),
                            std::max<LONG>(m_rcText.top - kTargetMargin, 0),
                            std::min<LONG>(m_rcText.right + kTargetMargin, m_nTargetWidth),
                            std::min<LONG>(m_rcText.bottom + kTargetMargin, m_nTargetHeight)};
        const bool whole = WholeTargetShown();
        device->Clear(whole ? 0 : 1, whole ? nullptr : &shown, D3DCLEAR_TARGET, 0x00000000u, 1.0f, 0);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
    }
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_pFont->SetMaskTexture(nullptr);
    m_pFont->Begin();
    m_pFont->SetTransform(identity);
    if (m_bWideText)
        m_pFont->DrawTextW(m_wszText, WideLength(), &m_rcText, m_dwFlags, kTargetTextColour);
    else
        m_pFont->DrawText(m_strText.c_str(), -1, &m_rcText, m_dwFlags, kTargetTextColour);
    m_pFont->End();
    if (device)
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
    game.SetViewportSet(1);
    m_pRenderTarget->End();
}

void CTextObject::MapTextBox()
{
    m_rcText.left -= kTargetMargin;
    m_rcText.top -= kTargetMargin;
    m_rcText.right += kTargetMargin;
    m_rcText.bottom += kTargetMargin;
    if (WholeTargetShown())
    {
        MapWholeTexture();
        return;
    }
    const float width = static_cast<float>(m_nTargetWidth);
    const float height = static_cast<float>(m_nTargetHeight);
    const float left = static_cast<float>(m_rcText.left) / width;
    const float right = static_cast<float>(m_rcText.right) / width;
    const float top = static_cast<float>(m_rcText.top) / height;
    const float bottom = static_cast<float>(m_rcText.bottom) / height;
    const float uv[4][2] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
    WriteTextureCoordinates(uv);
}

bool CTextObject::WholeTargetShown() const
{
    return m_bFullTextureUV || m_nTargetWidth <= 0 || m_nTargetHeight <= 0;
}

bool CTextObject::TargetHoldsThisText() const
{
    const TTargetDrawing& held = gTargetDrawing;
    return held.pText == this && held.pTarget == m_pRenderTarget && held.pFont == m_pFont &&
           !m_bTextChanged && held.bWhole == WholeTargetShown() && SameBox(held.box, m_rcText);
}

void CTextObject::ForgetTargetDrawing(const CTextObject* pText)
{
    if (!pText || gTargetDrawing.pText == pText)
        gTargetDrawing = TTargetDrawing{};
}

void CTextObject::RenderText()
{
    if (!m_pFont)
        return;
    MeasureInTarget();
    // Without a target the text is only measured: the target the device has bound is the screen (or
    // another owner's), not this text's to clear and draw on.
    if (m_pRenderTarget && !TargetHoldsThisText())
    {
        DrawIntoTarget();
        gTargetDrawing = TTargetDrawing{this, m_pRenderTarget, m_pFont, m_rcText, WholeTargetShown()};
    }
    MapTextBox();
}

void CTextObject::LayOutText()
{
    if (!m_pFont || !m_pRenderTarget || m_pVideo || m_bDirectDraw)
        return;
    MeasureInTarget();
    MapTextBox();
    SetPosition(m_vPosition, nullptr);
}

bool CTextObject::PlaceDirect(D3DXMATRIX& transform)
{
    if (!m_pFont)
        return false;
    m_rcText = RECT{0, 0, kDirectLayoutSize, kDirectLayoutSize};
    if (m_bWideText)
        m_pFont->MeasureTextW(m_wszText, WideLength(), &m_rcText, m_dwFlags);
    else
        m_pFont->MeasureText(m_strText.c_str(), -1, &m_rcText, m_dwFlags);
    const LONG width = m_rcText.right - m_rcText.left;
    const LONG height = m_rcText.bottom - m_rcText.top;
    m_rcText = RECT{0, 0, width, height};
    const D3DVIEWPORT9 viewport = GetTextGameServices().GetViewport();
    const float viewWidth = static_cast<float>(viewport.Width);
    const float viewHeight = static_cast<float>(viewport.Height);
    float pixelX = static_cast<float>(viewport.X) + viewWidth * (m_vPosition.x + 1.0f) / 2.0f;
    float pixelY = static_cast<float>(viewport.Y) + (1.0f - (m_vPosition.y + 1.0f) / 2.0f) * viewHeight;
    const float scaleY = m_fScale * viewHeight;
    const float scaleX = m_fStretchX * scaleY;
    if (m_dwFlags & kTextCentreX)
        pixelX -= static_cast<float>(width) / 2.0f * scaleX;
    else if (m_dwFlags & kTextRight)
        pixelX -= static_cast<float>(width) * scaleX;
    if (m_dwFlags & kTextCentreY)
        pixelY -= static_cast<float>(height) / 2.0f * scaleY;
    m_fUnitsPerPixelX = scaleX;
    m_fUnitsPerPixelY = scaleY;
    // The scaling then the move, written out: a menu places a hundred of these a frame.
    transform = D3DXMATRIX(scaleX, 0.0f, 0.0f, 0.0f, 0.0f, scaleY, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, pixelX,
                           pixelY, 0.0f, 1.0f);
    return true;
}

bool CTextObject::HasVisibleInk() const
{
    const D3DCOLOR colour = m_pVertices ? m_pVertices[0].color : 0xFFFFFFFFu;
    return (colour >> 24) != 0 || (m_nBlendMode != 0 && m_nBlendMode != 1);
}

void CTextObject::DrawDirect()
{
    D3DXMATRIX transform;
    // A text without visible ink is only measured (a caller centring a line of several colours
    // measures the whole line first).
    if (!PlaceDirect(transform) || !HasVisibleInk())
        return;
    const D3DCOLOR colour = m_pVertices ? m_pVertices[0].color : 0xFFFFFFFFu;
    // The transform goes in before the font begins; inside a shared pass it goes into that pass.
    m_pFont->SetTransform(transform);
    m_pFont->SetMaskTexture(m_pMaskTexture);
    m_pFont->Begin();
    if (m_bWideText)
        m_pFont->DrawTextW(m_wszText, WideLength(), &m_rcText, m_dwFlags, colour);
    else
        m_pFont->DrawText(m_strText.c_str(), -1, &m_rcText, m_dwFlags, colour);
    m_pFont->End();
}

int CTextObject::Draw()
{
    // A text the font draws straight to the screen uses neither the quad nor the object's effect: its
    // corners go up when the quad is next drawn.
    if (m_bDirectDraw && !m_pVideo)
    {
        // Kept glyph quads draw as the picture below.
        if (!PrepareKeptGlyphs())
        {
            // Inside a shared pass the glyphs of the texts before still wait: they are drawn first when
            // this text blends otherwise. Texts that blend alike (a menu's lines) leave the states
            // alone.
            if (!BlendsAs(m_nBlendMode))
            {
                if (GetGlyphBatchCount() > 0)
                    FlushGlyphBatch();
                ApplyBlendStates();
            }
            DrawDirect();
            return 1;
        }
        if (m_pKept->empty || !HasVisibleInk())
            return 1;
    }
    if (m_pEffect != m_pScaleColorEffect)
    {
        m_pScaleColorEffect = m_pEffect;
        m_hScaleColor = m_pEffect ? m_pEffect->GetParameterByName("ScaleColor") : nullptr;
    }
    if (m_hScaleColor)
        m_pEffect->SetVector(m_hScaleColor, &m_vScaleColor);
    if (m_bVerticesChanged)
    {
        UploadGeometry(1, 0);
        m_bVerticesChanged = 0;
    }
    CWGraphicsDevice* device = Device();
    if (m_pVideo)
    {
        if (device)
        {
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            device->SetRenderState(D3DRS_ZENABLE, TRUE);
            device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
            device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
            if (m_pVideo->HasAlpha())
                ApplyBlendStates();
            else
                device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        }
        SelectOwnTechnique();
        CGraphicsLayer::Render(1);
        return 1;
    }
    if (m_pRenderTarget)
    {
        ApplyBlendStates();
        RenderText();
        m_bTextChanged = 0;
        SetPosition(m_vPosition, nullptr);
    }
    if (device)
    {
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
    }
    ApplyBlendStates();
    if (m_bVerticesChanged)
    {
        UploadGeometry(1, 0);
        m_bVerticesChanged = 0;
    }
    SelectOwnTechnique();
    CGraphicsLayer::Render(1);
    return 1;
}
