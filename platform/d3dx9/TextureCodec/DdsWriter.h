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

// The magic and header of a DDS file holding a picture of this shape (no mip count: the whole chain),
// that is every byte before the levels, which follow them top level first, as WriteDds lays them out.
// Lets a caller write the levels from where they already lie; `header` is left as it was on failure.
CodecStatus WriteDdsHeader(const TextureShape& shape, std::vector<std::uint8_t>& header);

} // namespace d3dxtex
