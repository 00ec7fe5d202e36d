#pragma once

// Rectangles drawn with every pass of an effect's current technique, in pixels of the current render
// target. The corners carry the half-pixel shift that lines texel centres up with pixel centres.

#include "platform/win32/WinTypes.h"

class CBaseEffect;

// A corner of the quad: clip-space position (z = w = 1) and texture coordinates; 24 bytes.
struct TScreenQuadVertex
{
    float x, y, z, w;
    float u, v;
};

struct TScreenRect
{
    float left, top, right, bottom;
};

// Texture coordinates of the left, top, right and bottom edges.
struct TTextureRect
{
    float u0, v0, u1, v1;
};

// The four corners (top left, top right, bottom left, bottom right) of a rectangle on a target of
// width x height pixels.
void BuildScreenQuad(const TScreenRect& rect, const TTextureRect& uv, float width, float height,
                     TScreenQuadVertex corners[4]);

// Draws the rectangle (in the target's pixels, whatever viewport is set) with every pass of the effect's
// technique, with depth test and culling off and
// the position-and-texture declaration, all three put back afterwards. Nothing is drawn when the
// rectangle starts right of or below the target.
void DrawEffectQuad(CBaseEffect* effect, const TScreenRect& rect, const TTextureRect& uv);
// The same over the current viewport with texture coordinates 0 to 1.
void DrawEffectFullScreen(CBaseEffect* effect);
