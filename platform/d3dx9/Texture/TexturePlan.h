#pragma once

// How a decoded image becomes the levels of a texture: the size, level count and format a creation
// asks for, resolved against the file, and the image brought to that shape.

#include "platform/d3dx9/TextureCodec/TextureImage.h"

#include <cstdint>

namespace d3dxtexture
{

inline constexpr HRESULT kInvalidData = static_cast<HRESULT>(0x88760000u | 2905u);

struct TextureRequest
{
    UINT width;
    UINT height;
    UINT depth;
    UINT mipLevels;
    D3DFORMAT format;
};

// The shape the texture gets: explicit sizes and formats win; the default markers take the file's.
d3dxtex::TextureShape ResolveShape(const TextureRequest& request, const d3dxtex::TextureImage& file);

// The file's image brought to the shape: resampled, mip levels kept, dropped or built, converted.
// Fails (D3DERR_NOTAVAILABLE) when the image cannot be resampled or converted to that format. The
// file's levels are moved, not copied: it is left unspecified.
HRESULT ShapeImage(d3dxtex::TextureImage&& file, const d3dxtex::TextureShape& shape,
                   d3dxtex::TextureImage& shaped);

// Copies one level of the image into locked memory with the destination's pitches.
void CopyLevel(const d3dxtex::TextureLevel& level, std::uint8_t* destination, UINT destinationRowPitch,
               UINT destinationSlicePitch);

} // namespace d3dxtexture
