#pragma once

// Which D3DFORMAT a DDS pixel-format block stands for, and the block written for each format. Formats
// with no mask description (the DXT family, the 16-bit integer and the floating-point formats) are
// named by FOURCC, the floating-point ones by their D3DFORMAT number as Direct3D 9 writes them.

#include "platform/d3d9/D3D9Formats.h"
#include "platform/d3dx9/TextureCodec/DdsHeader.h"

namespace d3dxtex
{

// D3DFMT_UNKNOWN when the block describes no format the codecs handle.
D3DFORMAT FormatFromDdsPixelFormat(const DdsPixelFormat& pixelFormat);

// False for a format that has no DDS description here.
bool DdsPixelFormatFor(D3DFORMAT format, DdsPixelFormat& pixelFormat);

} // namespace d3dxtex
