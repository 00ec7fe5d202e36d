#pragma once

// Conversion of texture levels between pixel formats, through A8R8G8B8 (0xAARRGGBB) texels. Channels a
// format lacks read as Direct3D samples them: alpha 255, blue 255 for the two-channel G16R16, colour
// black for A8. Narrowing rounds to nearest, widening replicates bits, so n-bit values survive a
// round trip through A8R8G8B8 exactly. Floating-point formats are stored and copied, never converted.

#include "platform/d3dx9/TextureCodec/TextureImage.h"

#include <cstdint>
#include <vector>

namespace d3dxtex
{

// Whether levels of the format can be read as, and written from, A8R8G8B8 texels.
bool CanConvertThroughArgb(D3DFORMAT format);

// The texels of one level, width * height * depth of them, slice by slice and row by row.
CodecStatus LevelToArgb(D3DFORMAT format, const TextureLevel& level, std::vector<std::uint32_t>& argb);

// Fills `level`, which must already have its shape and byte count for `format`, from A8R8G8B8 texels.
CodecStatus LevelFromArgb(D3DFORMAT format, const std::vector<std::uint32_t>& argb, TextureLevel& level);

// The same image in another format: every level of every face converted. Converting to the image's
// own format copies it.
CodecStatus ConvertTextureImage(const TextureImage& source, D3DFORMAT target, TextureImage& converted);

} // namespace d3dxtex
