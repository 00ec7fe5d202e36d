#pragma once

// Reads DDS files held in memory: 2D textures with their mip chains, complete cube maps and volume
// textures, in the formats of TextureFormatLayout. Nothing in the header is trusted: sizes, counts and
// the stated pitch are checked against each other, against the codec's limits and against the file's
// length before anything is allocated or copied.

#include "platform/d3dx9/TextureCodec/D3DXImageInfo.h"
#include "platform/d3dx9/TextureCodec/TextureImage.h"

#include <cstdint>
#include <span>

namespace d3dxtex
{

bool HasDdsMagic(std::span<const std::uint8_t> file);

// The description of the file without copying its pixels; fails exactly when ReadDds would.
CodecStatus ReadDdsInfo(std::span<const std::uint8_t> file, D3DXIMAGE_INFO& info);

// Every level of every face; `image` is left as it was on failure.
CodecStatus ReadDds(std::span<const std::uint8_t> file, TextureImage& image);

} // namespace d3dxtex
