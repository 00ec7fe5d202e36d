#pragma once

// A loaded bitmap font: glyph rectangles on page textures with their offsets, advances and kerning,
// the effect that draws them and the drawing state (colour, current page, transform, active flag).
// Fonts are filled by a font loader and drawn by the text functions of FontText.h.

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3dx9/D3DXMatrix.h"

#include <cstdint>
#include <map>
#include <vector>

class CBaseEffect;
class CTextureHandle;
typedef const char* D3DXHANDLE;

// Source name of the fonts' log lines.
inline constexpr char kFontLogSource[] = "Graphics\\Font";

struct TKerningPair
{
    std::int32_t second; // the code point that follows
    std::int16_t amount; // pixels added between the two
};

// One glyph's quad as the font would batch it (viewport pixels after the font's transform, y
// downwards) and its rectangle on its page in texture coordinates.
struct TPlacedGlyph
{
    float x, y, w, h;
    float left, top, right, bottom;
    int page;
};

struct TGlyph
{
    // Rectangle on the page, offsets and advance in pixels; the page's number.
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::int16_t xOffset = 0;
    std::int16_t yOffset = 0;
    std::int16_t xAdvance = 0;
    std::int16_t page = 0;
    std::vector<TKerningPair> kerning;
};

struct TBitmapFont
{
    // Identity transform, scale 1, no spacing, single-byte text, no page bound.
    TBitmapFont();
    // Deletes the glyphs, releases the page textures and the effect.
    ~TBitmapFont();
    TBitmapFont(const TBitmapFont&) = delete;
    TBitmapFont& operator=(const TBitmapFont&) = delete;

    // Takes the effect's reference and looks up the parameters drawing sets.
    void SetEffect(CBaseEffect* pEffect);
    // Adds (or replaces) the glyph of a code point 0 or above.
    void AddGlyph(int codePoint, const TGlyph& glyph);
    // The glyph of a code point, or null when the font has none.
    const TGlyph* FindGlyph(int codePoint) const;
    TGlyph* FindGlyph(int codePoint);
    // The glyph drawn for a code point: its own, else the default glyph.
    const TGlyph& GlyphOf(int codePoint) const
    {
        const TGlyph* glyph = codePoint >= 0 && codePoint < 256 ? latin[codePoint] : FindGlyph(codePoint);
        return glyph ? *glyph : defaultGlyph;
    }

    std::int16_t lineHeight = 0;
    std::int16_t base = 0;
    std::int16_t pageWidth = 0;
    std::int16_t pageHeight = 0;
    TGlyph defaultGlyph;
    float letterSpacing = 0.0f;
    float scale = 1.0f;
    int encoding = 0;
    D3DCOLOR colour = 0;
    // The colour is in the running pass (set since the font became active).
    int colourInPass = 0;
    // The page bound since the font became active; -1 for none.
    int currentPage = -1;
    CBaseEffect* pEffect = nullptr;     // holds one reference
    std::map<int, TGlyph*> glyphs;      // owned
    std::vector<CTextureHandle*> pages; // one reference each; null where a page is missing
    D3DXMATRIX transform;
    // A transform that only scales and moves is applied to the glyphs as they are batched, so that
    // texts placed apart share a draw; the effect then takes the projection alone.
    int transformOnGlyphs = 1;
    // Pixels of the viewport the font became active in to clip space.
    D3DXMATRIX projection;
    int active = 0;
    // Active with the effect not yet begun: the pass begins when the first glyph is batched, so that
    // the colour, page and transform set before it go in with the pass's begin, not as changes to it.
    int passPending = 0;
    // The effect's Begin succeeded while active, so End must end it.
    int effectBegun = 0;

    // While set, drawing hands the glyphs' quads to it instead of batching them: the font need not be
    // active, and neither the effect nor the batch is touched.
    std::vector<TPlacedGlyph>* pPlaced = nullptr;
    // The glyphs of code points below 256 again, so the common characters skip the map.
    const TGlyph* latin[256] = {};
    D3DXHANDLE hPageTexture = nullptr; // "g_tex0"
    D3DXHANDLE hColour = nullptr;      // "vColor"
    D3DXHANDLE hMatrix = nullptr;      // "matWVP"
};
