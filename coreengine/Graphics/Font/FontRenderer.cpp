/*
 * Draws, places and measures text with one bitmap font and its effect. Begin and End may nest: the
 * first Begin starts the effect, inner ones restart or update it only when the technique or mask
 * has changed, and the last End closes it. Drawing, placing and measuring pass through Layout,
 * which finds or makes a text layout and hands it to DrawLaidOut. Measured results are kept twice,
 * as the latest one and in a table, so that measuring a text and then drawing it unchanged lays it
 * out once. Initialize has to succeed first; until then these calls do nothing.
 */
#include "coreengine/Graphics/Font/FontRenderer.h"

#include "coreengine/CoreEngine.h"
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/Font/BitmapFont.h"
#include "coreengine/Graphics/Font/FontLoader.h"
#include "coreengine/Graphics/Font/FontText.h"
#include "coreengine/Graphics/Font/GlyphBatch.h"
#include "coreengine/Graphics/Font/TextCodec.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/TextFormatFlags.h"
#include "coreengine/Graphics/TextureHandle.h"

#include <cmath>
#include <cstring>

namespace
{
String DataFolder()
{
    CCoreEngine* engine = GetCoreEngine();
    return engine && !engine->GetDataFolder().IsEmpty() ? engine->GetDataFolder() : String("Data/");
}

LONG Truncated(float value)
{
    return static_cast<LONG>(std::trunc(value));
}
} // namespace

int CFontRenderer::Initialize(const String&, int, int, float)
{
    return 0;
}

CCrossFontRenderer::~CCrossFontRenderer()
{
    delete m_pFont;
}

int CCrossFontRenderer::Initialize(const String& name, int size, int charWidth, float spacing)
{
    CGraphicsDevice* device = GetGraphicsDevice();
    CBaseEffect* effect = device ? device->GetEffect("Font.fx") : nullptr;
    if (!effect || !effect->GetTechniqueByName("RenderFont"))
    {
        if (effect)
            effect->Release();
        DebugLogAt("CCrossFontRenderer::Initialize", kFontLogSource, __LINE__,
                   "Font %s%d refused: no effect Font.fx", name.c_str(), size);
        return 0;
    }
    m_hTechnique = effect->GetTechniqueByName("RenderFont");
    m_hMaskedTechnique = effect->GetTechniqueByName("RenderFont_Masked");
    m_hMaskTexture = effect->GetParameterByName("g_masktex");
    effect->SetTechnique(m_hTechnique);

    String path;
    path.Format("%sFonts/%s%d.fnt", DataFolder().c_str(), name.c_str(), size);
    auto* font = new TBitmapFont();
    font->SetEffect(effect);
    if (!LoadBitmapFontFile(path, font))
    {
        // The font took the effect's reference in SetEffect, so deleting the font releases the
        // effect as well.
        delete font;
        return 0;
    }
    delete m_pFont;
    m_pFont = font;
    // Kept layouts come from the old font's glyphs, and their keys do not name the font, so both
    // stores are emptied.
    m_Measured.Clear();
    m_Last.valid = false;
    m_pEffect = effect;
    m_pFont->letterSpacing = spacing;
    m_nSize = size;
    m_nCharWidth = charWidth;
    return 1;
}

// Besides choosing, this sets the mask texture on the effect and notes it in m_pOpenMask, so that
// a later Begin can tell whether the mask has changed. Glyphs batched under the old mask must be
// flushed before the call.
D3DXHANDLE CCrossFontRenderer::ChooseTechnique()
{
    if (!IsMasked())
    {
        m_pOpenMask = nullptr;
        return m_hTechnique;
    }
    m_pEffect->SetTexture(m_hMaskTexture, m_pMaskTexture->GetTexture());
    m_pOpenMask = m_pMaskTexture;
    return m_hMaskedTechnique;
}

void CCrossFontRenderer::Begin()
{
    if (!m_pFont)
        return;
    // The count goes up even when the pass simply goes on, so a nested Begin needs its own End. If
    // the font is no longer active despite an open count, the effect is started again below.
    if (m_nOpen++ > 0 && m_pFont->active)
    {
        // The pass goes on as it is for the technique and mask it already has.
        if (!IsMasked() && m_hOpenTechnique == m_hTechnique)
            return;
        if (IsMasked() && m_hOpenTechnique == m_hMaskedTechnique && m_pOpenMask == m_pMaskTexture)
            return;
        // The waiting glyphs belong to the technique and mask they were batched under.
        FlushGlyphBatch();
        const D3DXHANDLE technique = ChooseTechnique();
        // With the technique unchanged the running pass can stay; a begun effect needs
        // CommitChanges to take the new mask texture, one not yet begun gets it with its begin.
        if (technique == m_hOpenTechnique)
        {
            if (m_pFont->effectBegun)
                m_pEffect->CommitChanges();
            return;
        }
        // A technique counts from the effect's next begin, so the effect is ended, switched and
        // begun again.
        EndFontEffect(*m_pFont);
        m_pEffect->SetTechnique(technique);
        m_hOpenTechnique = technique;
        BeginFontEffect(*m_pFont);
        return;
    }
    CGraphicsDevice* device = GetGraphicsDevice();
    // Depth testing is turned off so that text is not hidden by what was drawn before.
    if (device && device->GetDeviceWrapper())
        device->GetDeviceWrapper()->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_hOpenTechnique = ChooseTechnique();
    m_pEffect->SetTechnique(m_hOpenTechnique);
    BeginFontEffect(*m_pFont);
}

void CCrossFontRenderer::SetTransform(const D3DXMATRIX& transform)
{
    if (m_pFont)
        SetFontTransform(*m_pFont, transform);
}

void CCrossFontRenderer::End()
{
    // With two open, the first End lowers the count to 1 and returns, the second reaches 0 and
    // closes the effect. An End without a Begin leaves the count at 0.
    if (m_nOpen > 0 && --m_nOpen > 0)
        return;
    if (m_pFont)
        EndFontEffect(*m_pFont);
}

// The length counts characters, so 5 gives 5 bytes or, in UTF-16, 10. Zero or less means text up
// to its terminator, not empty text.
std::size_t CCrossFontRenderer::TextBytes(const void* pText, int length, int encoding)
{
    if (!pText)
        return 0;
    if (length <= 0)
        return TerminatedTextBytes(encoding, pText);
    return static_cast<std::size_t>(length) * (encoding == kTextEncodingUTF16 ? 2u : 1u);
}

void CCrossFontRenderer::Layout(const void* pText, std::size_t bytes, int encoding, RECT* pRect,
                                unsigned fontFlags, D3DCOLOR colour)
{
    if (!m_pFont || !pRect)
        return;
    m_pFont->encoding = encoding;
    TTextRect rect{static_cast<float>(pRect->left), static_cast<float>(pRect->top),
                   static_cast<float>(pRect->right), static_cast<float>(pRect->bottom)};
    const auto* pBytes = static_cast<const std::uint8_t*>(pText);
    const float rectWidth = rect.right - rect.left;
    const TTextLayout* pKnown = MeasuredLayout(pText, bytes, encoding, rectWidth, fontFlags);
    // A copy, as pKnown points into m_Last, which RememberMeasured overwrites further down.
    const TTextLayout layout = pKnown ? *pKnown : LayOutText(*m_pFont, pBytes, bytes, rectWidth, fontFlags);
    DrawLaidOut(*m_pFont, pBytes, bytes, rect, fontFlags, colour, layout);
    // Only measuring writes the box back and renews m_Last; a draw leaves both as they were.
    if (!(fontFlags & kFontMeasureOnly))
        return;
    *pRect = RECT{Truncated(rect.left), Truncated(rect.top), Truncated(rect.right), Truncated(rect.bottom)};
    RememberMeasured(pText, bytes, encoding, rectWidth, fontFlags, layout);
}

void CCrossFontRenderer::RememberMeasured(const void* pText, std::size_t bytes, int encoding, float rectWidth,
                                          unsigned fontFlags, const TTextLayout& layout)
{
    m_Last.valid = true;
    // The box is filled in by Measure afterwards; until then only the layout may be reused.
    m_Last.boxKnown = false;
    m_Last.text.assign(pText ? static_cast<const char*>(pText) : "", pText ? bytes : 0);
    m_Last.encoding = encoding;
    // The measure bit is left out so that a draw with the same other flags finds this layout.
    m_Last.flags = fontFlags & ~kFontMeasureOnly;
    m_Last.rectWidth = rectWidth;
    m_Last.scale = m_pFont->scale;
    m_Last.spacing = m_pFont->letterSpacing;
    m_Last.layout = layout;
}

const TTextLayout* CCrossFontRenderer::MeasuredLayout(const void* pText, std::size_t bytes, int encoding,
                                                      float rectWidth, unsigned fontFlags) const
{
    const unsigned flags = fontFlags & ~kFontMeasureOnly;
    // The width matters only for wrapped text: an unwrapped layout measured at 200 pixels also
    // serves at 300. The sizes are compared before the bytes, so memcmp stays inside both texts.
    const bool same = m_Last.valid && pText && m_Last.encoding == encoding && m_Last.flags == flags &&
                      m_Last.scale == m_pFont->scale && m_Last.spacing == m_pFont->letterSpacing &&
                      (!(flags & kFontWordWrap) || m_Last.rectWidth == rectWidth) &&
                      m_Last.text.size() == bytes && std::memcmp(m_Last.text.data(), pText, bytes) == 0;
    return same ? &m_Last.layout : nullptr;
}

void CCrossFontRenderer::DrawText(const char* pText, int length, const RECT* pRect, DWORD flags,
                                  D3DCOLOR colour)
{
    if (!pRect)
        return;
    RECT rect = *pRect;
    Layout(pText, TextBytes(pText, length, kTextEncodingBytes), kTextEncodingBytes, &rect,
           ConvertTextFormatFlags(flags) | kFontPlain, colour);
}

void CCrossFontRenderer::DrawTextW(const char16_t* pText, int length, const RECT* pRect, DWORD flags,
                                   D3DCOLOR colour)
{
    if (!pRect)
        return;
    RECT rect = *pRect;
    Layout(pText, TextBytes(pText, length, kTextEncodingUTF16), kTextEncodingUTF16, &rect,
           ConvertTextFormatFlags(flags) | kFontPlain, colour);
}

bool CCrossFontRenderer::PlaceText(const char* pText, int length, const RECT* pRect, DWORD flags,
                                   const D3DXMATRIX& transform, std::vector<TPlacedGlyph>& placed)
{
    return Place(pText, TextBytes(pText, length, kTextEncodingBytes), kTextEncodingBytes, pRect, flags,
                 transform, placed);
}

bool CCrossFontRenderer::PlaceTextW(const char16_t* pText, int length, const RECT* pRect, DWORD flags,
                                    const D3DXMATRIX& transform, std::vector<TPlacedGlyph>& placed)
{
    return Place(pText, TextBytes(pText, length, kTextEncodingUTF16), kTextEncodingUTF16, pRect, flags,
                 transform, placed);
}

bool CCrossFontRenderer::Place(const void* pText, std::size_t bytes, int encoding, const RECT* pRect,
                               DWORD flags, const D3DXMATRIX& transform, std::vector<TPlacedGlyph>& placed)
{
    // An open font is refused because placing swaps the scale and transform, which the running
    // pass depends on. On false, placed is left as it was.
    if (!m_pFont || !pRect || m_nOpen > 0 || !ScalesAndMovesOnly(transform))
        return false;
    TBitmapFont& font = *m_pFont;
    const D3DXMATRIX oldTransform = font.transform;
    const int oldOnGlyphs = font.transformOnGlyphs;
    const float oldScale = font.scale;
    // As a Begin leaves the font for the draw.
    font.scale = 1.0f;
    SetFontTransform(font, transform);
    placed.clear();
    font.pPlaced = &placed;
    RECT rect = *pRect;
    Layout(pText, bytes, encoding, &rect, ConvertTextFormatFlags(flags) | kFontPlain, 0);
    // Cleared at once, or later draws would keep adding to the caller's vector instead of the
    // batch.
    font.pPlaced = nullptr;
    font.scale = oldScale;
    font.transform = oldTransform;
    font.transformOnGlyphs = oldOnGlyphs;
    return true;
}

void CCrossFontRenderer::Measure(const void* pText, std::size_t bytes, int encoding, RECT* pRect,
                                 unsigned fontFlags)
{
    if (!m_pFont || !pRect)
        return;
    const RECT layoutBox = *pRect;
    const float rectWidth = static_cast<float>(pRect->right) - static_cast<float>(pRect->left);
    // The whole rectangle must match, not just its width, since the resulting box also depends on
    // where the given one lies.
    if (m_Last.boxKnown && std::memcmp(&m_Last.layoutBox, &layoutBox, sizeof(RECT)) == 0 &&
        MeasuredLayout(pText, bytes, encoding, rectWidth, fontFlags))
    {
        *pRect = m_Last.box;
        return;
    }
    MeasureAnew(pText, bytes, encoding, pRect, fontFlags);
    m_Last.boxKnown = m_Last.valid;
    m_Last.layoutBox = layoutBox;
    m_Last.box = *pRect;
}

void CCrossFontRenderer::MeasureAnew(const void* pText, std::size_t bytes, int encoding, RECT* pRect,
                                     unsigned fontFlags)
{
    const CMeasuredBoxCache::TKey key{
        m_pFont->scale, m_pFont->letterSpacing, encoding, fontFlags, *pRect, pText, bytes};
    const std::uint64_t hash = CMeasuredBoxCache::Hash(key);
    if (const CMeasuredBoxCache::TMeasured* pFound = m_Measured.Find(key, hash))
    {
        const float rectWidth = static_cast<float>(pRect->right) - static_cast<float>(pRect->left);
        *pRect = pFound->box;
        // A table hit also renews m_Last, so that the draw that follows finds the layout.
        RememberMeasured(pText, bytes, encoding, rectWidth, fontFlags, pFound->layout);
        return;
    }
    Layout(pText, bytes, encoding, pRect, fontFlags, 0);
    // m_Last.layout is the layout of this text only because fontFlags carries kFontMeasureOnly,
    // which makes Layout store it; callers have to set that bit.
    m_Measured.Add(key, hash, CMeasuredBoxCache::TMeasured{*pRect, m_Last.layout});
}

void CCrossFontRenderer::MeasureText(const char* pText, int length, RECT* pRect, DWORD flags)
{
    Measure(pText, TextBytes(pText, length, kTextEncodingBytes), kTextEncodingBytes, pRect,
            ConvertTextFormatFlags(flags) | kFontPlain | kFontMeasureOnly);
}

void CCrossFontRenderer::MeasureTextW(const char16_t* pText, int length, RECT* pRect, DWORD flags)
{
    Measure(pText, TextBytes(pText, length, kTextEncodingUTF16), kTextEncodingUTF16, pRect,
            ConvertTextFormatFlags(flags) | kFontPlain | kFontMeasureOnly);
}
