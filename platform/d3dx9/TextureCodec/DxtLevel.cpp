/*
 * Converts whole DXT levels to and from 32-bit texels, one depth slice at a time. Decoding passes
 * each slice to the shared block decoder; encoding gathers 4x4 texels and calls the encoder picked
 * for the format. The caller provides the storage on both sides, and the level's pitches decide
 * where each block lies.
 */
#include "platform/d3dx9/TextureCodec/DxtLevel.h"

#include "platform/d3d9/core/DxtBlock.h"

#include <algorithm>
#include <cstddef>

namespace d3dxtex
{

namespace
{

using namespace d3d9dxt;

using BlockEncoder = void (*)(const std::uint32_t*, std::uint8_t*);

BlockEncoder EncoderFor(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_DXT1:
        return EncodeDxt1Block;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
        return EncodeDxt3Block;
    // Meant for DXT4 and DXT5, but any other format would land here too, so callers must pass a
    // DXT format.
    default:
        return EncodeDxt5Block;
    }
}

std::size_t BlockBytesOf(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 ? kDxt1BlockBytes : kDxt5BlockBytes;
}

} // namespace

void DecompressDxtLevel(D3DFORMAT format, const TextureLevel& level, std::uint32_t* argb)
{
    const std::size_t sliceTexels = std::size_t{level.width} * level.height;
    for (UINT z = 0; z < level.depth; ++z)
        d3d9dxt::DecodeDxtBlocks(format, level.bytes.data() + std::size_t{z} * level.slicePitch,
                                 level.rowPitch, level.width, level.height, argb + z * sliceTexels,
                                 level.width);
}

void CompressDxtLevel(D3DFORMAT format, const std::uint32_t* argb, TextureLevel& level)
{
    const BlockEncoder encode = EncoderFor(format);
    const std::size_t blockBytes = BlockBytesOf(format);
    const std::size_t sliceTexels = std::size_t{level.width} * level.height;
    for (UINT z = 0; z < level.depth; ++z)
    {
        std::uint8_t* slice = level.bytes.data() + std::size_t{z} * level.slicePitch;
        // Rounds up to whole blocks: a height of 6 gives two block rows.
        for (UINT by = 0; by * 4 < level.height; ++by)
        {
            for (UINT bx = 0; bx * 4 < level.width; ++bx)
            {
                std::uint32_t texels[kBlockTexels];
                for (UINT i = 0; i < 16; ++i)
                {
                    // Clamping repeats the edge texel: at width 6 the second block reads columns
                    // 4, 5, 5, 5. A width or height of 0 never gets here, so the subtraction
                    // cannot wrap.
                    const UINT x = std::min(bx * 4 + i % 4, level.width - 1);
                    const UINT y = std::min(by * 4 + i / 4, level.height - 1);
                    texels[i] = argb[z * sliceTexels + std::size_t{y} * level.width + x];
                }
                encode(texels, slice + std::size_t{by} * level.rowPitch + bx * blockBytes);
            }
        }
    }
}

} // namespace d3dxtex
