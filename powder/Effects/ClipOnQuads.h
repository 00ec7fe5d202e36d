#pragma once

#include "coreengine/Graphics/Render/RenderVertex.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

class CBaseEffect;
class CJellyClipOn;
class CWGraphicsDevice;

// Clip-on quads drawn many in one draw: each quad carries its clip-on's rectangle in its vertices (the
// centre in the position's x and y, the full axis X in the normal's, the full axis Y in the second
// texture coordinates), so quads sharing their pictures need no parameters set between them. The
// batch techniques place them with the same sums as the clip-on's own technique.

inline constexpr unsigned kClipOnQuadVertices = 4;
// 16-bit indices address this many quads in one draw.
inline constexpr std::size_t kMostClipOnQuadsPerDraw =
    (std::numeric_limits<std::uint16_t>::max() + 1u) / kClipOnQuadVertices;

// The clip-on is drawn through a quad of its own whose vertices and indices a batch can copy.
bool HasCopyableQuad(const CJellyClipOn& clipOn);
// Appends the clip-on's quad with its rectangle in the vertices (the position's and normal's z 0).
void AppendClipOnQuad(const CJellyClipOn& clipOn, std::vector<TRenderVertex>& vertices,
                      std::vector<std::uint16_t>& indices);
// The device can draw batched quads (it has the render objects' vertex declaration).
bool CanDrawClipOnQuads();
// Draws the quads with the effect's current technique, the clip-on's view and projection, and the
// render objects' vertex declaration; the caller has set the pictures.
void DrawClipOnQuads(CWGraphicsDevice& device, CBaseEffect& effect, const CJellyClipOn& first,
                     const std::vector<TRenderVertex>& vertices, const std::vector<std::uint16_t>& indices);
