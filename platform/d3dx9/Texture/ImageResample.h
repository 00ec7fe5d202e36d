#pragma once

#include "platform/d3dx9/TextureCodec/TextureImage.h"

namespace d3dxtexture
{

// The top level of the image stretched to a new size as one A8R8G8B8 level: bilinear within each
// slice, the nearest slice in depth. False when the format cannot be read as A8R8G8B8.
bool ResampleTopLevel(const d3dxtex::TextureImage& image, UINT width, UINT height, UINT depth,
                      d3dxtex::TextureImage& resampled);

} // namespace d3dxtexture
