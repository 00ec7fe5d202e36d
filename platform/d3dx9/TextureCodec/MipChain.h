#pragma once

// Mip levels built from the top level, as D3DX does when a file has fewer levels than asked for: each
// level averages 2 x 2 (x 2 for volumes) texels of the one above, through A8R8G8B8.

#include "platform/d3dx9/TextureCodec/TextureImage.h"

namespace d3dxtex
{

// `result` gets the source's top level of every face unchanged and `mipLevels` levels in all (0 for the
// full chain). It is left as it was on failure.
CodecStatus GenerateMipLevels(const TextureImage& source, UINT mipLevels, TextureImage& result);
// The same from a source the caller gives up, whose top levels may be moved into `result` rather than
// copied; the source is left unspecified once this succeeds and as it was when it fails.
CodecStatus GenerateMipLevels(TextureImage&& source, UINT mipLevels, TextureImage& result);

} // namespace d3dxtex
