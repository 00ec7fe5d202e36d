#pragma once

// A decoded texture file, independent of any device: its format, shape and the bytes of every level of
// every face. Levels are stored face by face, mip 0 first, rows tightly packed as in a DDS file, so
// rowPitch is always the packed row size of the format (rows of 4 x 4 blocks for DXT).

#include "platform/d3d9/D3D9Formats.h"
#include "platform/d3dx9/TextureCodec/CodecStatus.h"

#include <cstdint>
#include <vector>

namespace d3dxtex
{

struct TextureLevel
{
    UINT width = 0;
    UINT height = 0;
    UINT depth = 1;
    UINT rowPitch = 0;   // bytes of one row of pixels, or of blocks
    UINT slicePitch = 0; // bytes of one depth slice
    std::vector<std::uint8_t> bytes;
};

struct TextureImage
{
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DRESOURCETYPE resourceType = D3DRTYPE_TEXTURE; // TEXTURE, VOLUMETEXTURE or CUBETEXTURE
    UINT width = 0;
    UINT height = 0;
    UINT depth = 1;
    UINT mipLevels = 1;
    UINT faceCount = 1; // 6 for a cube texture
    std::vector<TextureLevel> levels;

    TextureLevel& Level(UINT face, UINT mip) { return levels[face * mipLevels + mip]; }
    const TextureLevel& Level(UINT face, UINT mip) const { return levels[face * mipLevels + mip]; }
};

struct TextureShape
{
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DRESOURCETYPE resourceType = D3DRTYPE_TEXTURE;
    UINT width = 1;
    UINT height = 1;
    UINT depth = 1;
    UINT mipLevels = 1; // 0 means the full chain
};

// The shape's level count, its whole chain when it asks for 0.
UINT ResolvedMipLevels(const TextureShape& shape);

// Checks a shape against the codec's rules and limits (known format, sizes within kMaxTextureDimension,
// mip count within the chain, depth only for volumes, square cube faces, total within kMaxTextureBytes)
// and reports the bytes all its levels take.
CodecStatus CheckTextureShape(const TextureShape& shape, std::uint64_t* totalBytes = nullptr);

// An image of that shape with every level allocated and zeroed; `image` is left as it was on failure.
CodecStatus CreateTextureImage(const TextureShape& shape, TextureImage& image);
// The same description with every level's bytes left empty, for a caller that fills each level whole
// and would only overwrite the zeros.
CodecStatus DescribeTextureImage(const TextureShape& shape, TextureImage& image);

// Whether the description and the stored levels agree (count, sizes, pitches, byte counts), as the
// writers and converters require of images built by hand.
CodecStatus ValidateTextureImage(const TextureImage& image);

} // namespace d3dxtex
