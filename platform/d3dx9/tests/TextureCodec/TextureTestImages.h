#pragma once

// Images and byte patterns the texture codec tests build their files from.

#include "platform/d3dx9/TextureCodec/TextureImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace textest
{

// An image of that shape whose bytes are a fixed pseudo-random pattern (different for every seed).
d3dxtex::TextureImage PatternImage(const d3dxtex::TextureShape& shape, std::uint32_t seed);

// A one-level A8R8G8B8 (or X8R8G8B8) image from texels given row by row.
d3dxtex::TextureImage ArgbImage(UINT width, UINT height, const std::vector<std::uint32_t>& texels,
                                D3DFORMAT format = D3DFMT_A8R8G8B8);

// The A8R8G8B8 texels of one level; fails the test when the format cannot be converted.
std::vector<std::uint32_t> LevelTexels(const d3dxtex::TextureImage& image, UINT face = 0, UINT mip = 0);

// Hexadecimal list of texels, for messages.
std::string Hex(const std::vector<std::uint32_t>& texels);

::testing::AssertionResult IsOk(const d3dxtex::CodecStatus& status);

} // namespace textest
