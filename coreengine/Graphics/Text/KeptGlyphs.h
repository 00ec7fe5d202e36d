#pragma once

// What a text object that keeps its glyph quads remembers: everything the quads were laid out from,
// the placement the measuring gave, and the quads in the font's pixels before they became vertices.

#include "coreengine/Graphics/Font/BitmapFont.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <string>
#include <string_view>
#include <vector>

class CCrossFontRenderer;
class CFontRenderer;

// Everything but the text's bytes (those are compared on their own, without a copy each frame).
struct TKeptGlyphsKey
{
    int wide = 0;
    DWORD flags = 0;
    float scale = 0.0f;
    float stretch = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    const CFontRenderer* pFont = nullptr;
    // The viewport the text is placed in and the one the font projects its glyphs with.
    DWORD textViewport[4] = {};
    DWORD deviceViewport[4] = {};
    float depthRange[2] = {};

    bool operator==(const TKeptGlyphsKey&) const = default;
};

struct TKeptGlyphs
{
    bool valid = false;
    TKeptGlyphsKey key;
    std::string text; // the narrow text's bytes, or the wide text's
    // The key's font as the font that lays the glyphs out.
    CCrossFontRenderer* pFont = nullptr;
    RECT rcText{};
    float unitsPerPixelX = 0.0f;
    float unitsPerPixelY = 0.0f;
    // No glyph to draw (an empty text).
    bool empty = false;
    std::vector<TPlacedGlyph> placed;
};
