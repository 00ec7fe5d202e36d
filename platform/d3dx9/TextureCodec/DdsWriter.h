#pragma once

// Writes a TextureImage as a DDS file that DdsReader (and other DDS readers) read back bit for bit:
// every face and mip level, the format described by masks or by FOURCC.

#include "platform/d3dx9/TextureCodec/TextureImage.h"

#include <cstdint>
#include <vector>

namespace d3dxtex
{

// `file` receives the whole file; it is left as it was on failure.
CodecStatus WriteDds(const TextureImage& image, std::vector<std::uint8_t>& file);

} // namespace d3dxtex
