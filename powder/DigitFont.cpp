/*
 * Turns short texts into particles, one for each character that has a row in the digit table. The
 * constructor converts the table's pixel rows into texture rectangles and widths, and both ways of
 * drawing then walk the text, set up the font's one emitter for a glyph, emit it and step right.
 * Free-flying text brings its own velocity and life, while text on a sprite gets its rise from the
 * installed reader and is tied to the sprite as owner. Since the emitter is shared state, drawing
 * calls on one font must not overlap.
 */
#include "powder/DigitFont.h"
#include "coreengine/Diagnostics/AbsentHook.h"

#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "powder/App/GameManager.h"
#include "powder/DigitFontTable.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/ParticleOwners.h"
#include "powder/Effects/ParticleSystem.h"

#include <cfloat>

namespace
{
// Glyph height in particle units per unit of size.
constexpr float kHeightPerSize = 10.0f;
// Glyphs overlap their neighbour by this share of the glyph height.
constexpr float kFlyingOverlap = 0.35f;
constexpr float kRidingOverlap = 0.3f;
// A life this short is drawn once and gone.
constexpr float kNoLife = 0.000001f;
// Lies below the alpha byte, so the flag and a colour's alpha share one word: life 0 with colour
// 0xFF00FF00 gives 0xFF000002.
constexpr std::uint32_t kFlagDrawnOnce = 0x2u;
constexpr std::uint32_t kAlphaMask = 0xFF000000u;

// One reader for all fonts, kept outside the class instances; it stays null until one is
// installed.
DigitFont::SpriteRiseReader gSpriteRise = nullptr;

bool HasScene()
{
    return gGlobalGameManager && gGlobalGameManager->GetCurrentScene();
}
} // namespace

DigitFont::DigitFont(float fTextureWidth, float fTextureHeight)
{
    const float w = fTextureWidth > 0.0f ? fTextureWidth : static_cast<float>(kDigitSheetWidth);
    const float h = fTextureHeight > 0.0f ? fTextureHeight : static_cast<float>(kDigitSheetHeight);
    for (int row = 0; row < kDigitGlyphCount; ++row)
    {
        const auto c = static_cast<unsigned char>(kDigitGlyphRows[row].character);
        const float width = static_cast<float>(kDigitGlyphRows[row].width);
        const float top = static_cast<float>(row * kDigitGlyphHeight);
        // The '1' is row 1, pixels 128 to 256: on a sheet of 256 by 1792 its rectangle runs from 0
        // to 0.336 across and from 0.071 to 0.143 down.
        m_vGlyphMin[c][0] = 0.0f;
        m_vGlyphMin[c][1] = top / h;
        m_vGlyphMax[c][0] = width / w;
        m_vGlyphMax[c][1] = (top + static_cast<float>(kDigitGlyphHeight)) / h;
        // Width as a share of the glyph height: 120 pixels for '0' give 0.9375. Characters outside
        // the table keep 0, which is what HasGlyph tests.
        m_fGlyphWidth[c] = width * (1.0f / static_cast<float>(kDigitGlyphHeight));
    }
    m_pEmitter = new CBaseEmitter();
    m_pEmitter->m_nType = PARTICLE_TEXT;
}

namespace
{
// Runs before the font's members exist, as an argument of the delegated constructor, so it has to
// be a free function. A size left at 0 makes that constructor use the baked sheet's size.
float SheetSize(const CTextureHandle* pTexture, bool bWidth)
{
    float w = 0.0f;
    float h = 0.0f;
    GetTextureHandleSize(pTexture, &w, &h);
    return bWidth ? w : h;
}
} // namespace

DigitFont::DigitFont(const CTextureHandle* pDigitsTexture)
    : DigitFont(SheetSize(pDigitsTexture, true), SheetSize(pDigitsTexture, false))
{
}

DigitFont::~DigitFont()
{
    delete m_pEmitter;
}

void DigitFont::SetSpriteRiseReader(SpriteRiseReader reader)
{
    gSpriteRise = reader;
}

DigitFont::SpriteRiseReader DigitFont::GetSpriteRiseReader()
{
    return gSpriteRise;
}

D3DXVECTOR3 DigitFont::StartPoint(const String& text, const D3DXVECTOR3& vPos, float fHeight, float fOverlap,
                                  int bCentred) const
{
    if (!bCentred)
        return vPos;
    // For "10" at height 10 and overlap 0.35 the advances are 3.22 and 5.875, so the text starts
    // 4.55 to the left and 5 down. The loop must skip and step exactly as the drawing loops do, or
    // the text would sit off centre.
    float fAdvance = 0.0f;
    for (const char* p = text.c_str(); p && *p; ++p)
    {
        const auto c = static_cast<unsigned char>(*p);
        if (HasGlyph(c))
            fAdvance += (m_fGlyphWidth[c] - fOverlap) * fHeight;
    }
    return D3DXVECTOR3(vPos.x - fAdvance * 0.5f, vPos.y - fHeight * 0.5f, vPos.z);
}

void DigitFont::AimAt(unsigned char c, float fHeight, float fLife, D3DCOLOR dwColor)
{
    CBaseEmitter& emitter = *m_pEmitter;
    // The rectangle vector holds only three of the four edges, so the bottom edge travels in the
    // weight. It differs from glyph to glyph, which is why this runs before every emission.
    emitter.m_fWeight = m_vGlyphMax[c][1];
    emitter.m_fWeightSpread = 0.0f;
    emitter.m_fSize = fHeight;
    emitter.m_fSizeSpread = 0.0f;
    emitter.m_fLife = fLife;
    emitter.m_fLifeSpread = 0.0f;
    emitter.m_Color = dwColor;
}

int DigitFont::Draw(const String& text, const D3DXVECTOR3& vPos, const D3DXVECTOR3& vVelocity, float fSize,
                    float fLife, int bCentred, D3DCOLOR dwColor)
{
    if (!HasScene() || text.IsEmpty())
        return -1;
    const float fHeight = fSize * kHeightPerSize;
    D3DXVECTOR3 at = StartPoint(text, vPos, fHeight, kFlyingOverlap, bCentred);
    const std::uint32_t dwFlags = (fLife < kNoLife ? kFlagDrawnOnce : 0u) | (dwColor & kAlphaMask);
    int nResult = -1;
    for (const char* p = text.c_str(); *p; ++p)
    {
        const auto c = static_cast<unsigned char>(*p);
        if (!HasGlyph(c))
            continue;
        AimAt(c, fHeight, fLife, dwColor);
        // The z component carries the glyph's width share, not a speed; the caller's vVelocity.z
        // is ignored.
        const D3DXVECTOR3 vVel(vVelocity.x, vVelocity.y, m_fGlyphWidth[c]);
        const D3DXVECTOR3 vRect(m_vGlyphMin[c][0], m_vGlyphMin[c][1], m_vGlyphMax[c][0]);
        nResult = m_pEmitter->EmitParticle3D(at, vVel, vRect, dwFlags);
        at.x += (m_fGlyphWidth[c] - kFlyingOverlap) * fHeight;
    }
    return nResult;
}

void DigitFont::DrawToSprite(const String& text, const D3DXVECTOR2& vPos, float fZ,
                             IParticleTimedOwner* pSprite, float fSize, int bCentred, D3DCOLOR dwColor)
{
    if (!HasScene() || !pSprite)
        return;
    const float fHeight = fSize * kHeightPerSize;
    D3DXVECTOR3 at = StartPoint(text, D3DXVECTOR3(vPos.x, vPos.y, fZ), fHeight, kRidingOverlap, bCentred);
    const SpriteRiseReader pfnRise = InstalledOrReported(gSpriteRise, "DigitFont::SetSpriteRiseReader");
    // Read once before the loop, so all glyphs of the text get the same rise and stay in line.
    const float fRise = pfnRise ? pfnRise(pSprite) : 0.0f;
    RegisterParticleOwner(pSprite);
    m_pEmitter->m_pOwner = pSprite;
    for (const char* p = text.c_str(); p && *p; ++p)
    {
        const auto c = static_cast<unsigned char>(*p);
        if (!HasGlyph(c))
            continue;
        // The glyphs get the longest possible life of their own, because their end is decided by
        // the sprite.
        AimAt(c, fHeight, FLT_MAX, dwColor);
        const D3DXVECTOR3 vVel(0.0f, fRise, m_fGlyphWidth[c]);
        const D3DXVECTOR3 vRect(m_vGlyphMin[c][0], m_vGlyphMin[c][1], m_vGlyphMax[c][0]);
        // The colour's alpha is the glyphs' base alpha, as for a free-flying number: without it the
        // text update would draw them fully transparent.
        m_pEmitter->EmitParticle3D(at, vVel, vRect, dwColor & kAlphaMask);
        at.x += (m_fGlyphWidth[c] - kRidingOverlap) * fHeight;
    }
    // The emitter also serves free-flying text, which would otherwise be tied to this sprite, even
    // after the sprite is gone.
    m_pEmitter->m_pOwner = nullptr;
}

void DigitFont::Draw(const char* pszText, const D3DXVECTOR3& vPos, const D3DXVECTOR3& vVelocity, float fSize,
                     float fLife, std::uint32_t dwColor)
{
    // A null text becomes an empty one, for which the other overload returns -1 without emitting.
    Draw(String(pszText ? pszText : ""), vPos, vVelocity, fSize, fLife, 1, dwColor);
}
