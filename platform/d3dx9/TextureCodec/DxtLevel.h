#pragma once

// Whole levels of a DXT1..5 texture to and from A8R8G8B8 texels. Levels whose sides are not multiples
// of four are handled as Direct3D stores them: whole blocks, the texels outside the level ignored when
// decoding and filled with copies of the edge when encoding.

#include "platform/d3dx9/TextureCodec/TextureImage.h"

#include <cstdint>

namespace d3dxtex
{

// `argb` receives width * height * depth texels, slice by slice, row by row. The level must match the
// format's block layout (see ValidateTextureImage).
void DecompressDxtLevel(D3DFORMAT format, const TextureLevel& level, std::uint32_t* argb);

// `level` must already have its shape and byte count for the format; its bytes are overwritten.
void CompressDxtLevel(D3DFORMAT format, const std::uint32_t* argb, TextureLevel& level);

} // namespace d3dxtex
