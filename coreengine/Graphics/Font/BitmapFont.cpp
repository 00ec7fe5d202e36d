/*
 * Keeps a font's glyph map, its table of the first 256 characters and the effect parameters in
 * step. The map owns the glyph objects and the table only repeats their pointers, so both lead to
 * the same glyph.
 */
#include "coreengine/Graphics/Font/BitmapFont.h"

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"

TBitmapFont::TBitmapFont()
{
    D3DXMatrixIdentity(&transform);
    D3DXMatrixIdentity(&projection);
}

TBitmapFont::~TBitmapFont()
{
    for (auto& entry : glyphs)
        delete entry.second;
    for (CTextureHandle* page : pages)
    {
        if (page)
            page->Release();
    }
    if (pEffect)
        pEffect->Release();
}

void TBitmapFont::SetEffect(CBaseEffect* pNewEffect)
{
    if (pEffect)
        pEffect->Release();
    // No reference is added here, and the old one is already gone, so the caller must bring a
    // reference of its own even for the effect already held.
    pEffect = pNewEffect;
    hPageTexture = pEffect ? pEffect->GetParameterByName("g_tex0") : nullptr;
    hColour = pEffect ? pEffect->GetParameterByName("vColor") : nullptr;
    hMatrix = pEffect ? pEffect->GetParameterByName("matWVP") : nullptr;
}

void TBitmapFont::AddGlyph(int codePoint, const TGlyph& glyph)
{
    if (codePoint < 0)
        return;
    TGlyph*& slot = glyphs[codePoint];
    // An existing glyph is overwritten in place, so pointers handed out by FindGlyph stay valid.
    if (slot)
        *slot = glyph;
    else
        slot = new TGlyph(glyph);
    if (codePoint < 256)
        latin[codePoint] = slot;
}

const TGlyph* TBitmapFont::FindGlyph(int codePoint) const
{
    const auto found = glyphs.find(codePoint);
    return found == glyphs.end() ? nullptr : found->second;
}

TGlyph* TBitmapFont::FindGlyph(int codePoint)
{
    const auto found = glyphs.find(codePoint);
    return found == glyphs.end() ? nullptr : found->second;
}
