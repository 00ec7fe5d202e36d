#pragma once

// The one buffer of glyph quads that every font fills while it draws: up to 128 quads of six
// vertices (two triangles, no index buffer), drawn from memory in one call when it is full or when
// a font flushes it (a new page, colour or transform). It has no lock: one thread draws text.

#include <cstdint>

struct TGlyphVertex
{
    float x, y, z; // POSITION (FLOAT3)
    float u, v;    // TEXCOORD0 (FLOAT2)
};
static_assert(sizeof(TGlyphVertex) == 20, "the glyph vertex is 20 bytes");

inline constexpr int kGlyphBatchQuads = 128;
inline constexpr int kGlyphQuadVertices = 6;

// Adds the quad with top-left corner (x, y), size (w, h) at depth z and the texture rectangle; the
// batch is drawn when this fills it.
void AddGlyphQuad(float x, float y, float z, float w, float h, float left, float top, float right,
                  float bottom);
// Draws the waiting quads as one triangle list with the batch's declaration (made with the first
// flush on a device) and empties the batch; nothing when it is empty or there is no device.
void FlushGlyphBatch();
// Forgets the waiting quads without drawing them.
void DiscardGlyphBatch();
// The quads waiting and their vertices.
int GetGlyphBatchCount();
const TGlyphVertex* GetGlyphBatchVertices();
