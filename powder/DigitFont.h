#pragma once

#include "coreengine/Templates/String.h"
#include "platform/d3d9/D3D9Color.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Scoring/FloatingDigits.h"

#include <cstdint>

class CBaseEmitter;
class CTextureHandle;
class IParticleTimedOwner;

// Short numbers (scores, "x3", times, thousands) in the game's big digit artwork of "Digits.DDS".
// It draws nothing itself: each glyph becomes one particle of the particle system's text slice, which
// moves, fades and draws it, flying freely or riding on a temporary sprite. Characters without a
// glyph in the sheet are skipped: they emit nothing and take no room.
class DigitFont : public IFloatingDigits
{
public:
    // Glyph rectangles for a sheet of that size in pixels; a size of 0 or less (no texture loaded)
    // takes the size of the sheet the build bakes, so no coordinate is ever divided by zero.
    DigitFont(float fTextureWidth, float fTextureHeight);
    // From the loaded sheet's level 0.
    explicit DigitFont(const CTextureHandle* pDigitsTexture);
    ~DigitFont() override;
    DigitFont(const DigitFont&) = delete;
    DigitFont& operator=(const DigitFont&) = delete;

    // A free-flying number starting at vPos (its left end, or its middle when centred); the result of
    // the last glyph's emission, -1 when nothing was emitted (no scene, nothing to draw).
    int Draw(const String& text, const D3DXVECTOR3& vPos, const D3DXVECTOR3& vVelocity, float fSize,
             float fLife, int bCentred, D3DCOLOR dwColor);
    // A number riding on a temporary sprite for as long as the sprite lives; nothing without a scene
    // or a sprite. The sprite is registered as the glyphs' timed owner: they take its remaining time
    // and fade time every update, and fade out when it goes (ReleaseParticleTimedOwner).
    void DrawToSprite(const String& text, const D3DXVECTOR2& vPos, float fZ, IParticleTimedOwner* pSprite,
                      float fSize, int bCentred, D3DCOLOR dwColor);
    // The scoring's floating points: a centred free-flying number.
    void Draw(const char* pszText, const D3DXVECTOR3& vPos, const D3DXVECTOR3& vVelocity, float fSize,
              float fLife, std::uint32_t dwColor) override;

    // Whether the character has a glyph in the sheet.
    bool HasGlyph(unsigned char c) const { return m_fGlyphWidth[c] > 0.0f; }

    // How high a sprite's riders move up relative to it; the temporary sprites install their reader,
    // without one riders do not rise.
    using SpriteRiseReader = float (*)(const IParticleTimedOwner* pSprite);
    static void SetSpriteRiseReader(SpriteRiseReader reader);
    static SpriteRiseReader GetSpriteRiseReader();

    float m_vGlyphMin[256][2] = {};
    float m_vGlyphMax[256][2] = {};
    float m_fGlyphWidth[256] = {};
    CBaseEmitter* m_pEmitter = nullptr;

private:
    // Where the first glyph starts: centred, moved left by half the summed advance (each glyph's width
    // less the overlap, in glyph heights) and down by half the glyph height.
    D3DXVECTOR3 StartPoint(const String& text, const D3DXVECTOR3& vPos, float fHeight, float fOverlap,
                           int bCentred) const;
    // The emitter's settings for one glyph.
    void AimAt(unsigned char c, float fHeight, float fLife, D3DCOLOR dwColor);
};
