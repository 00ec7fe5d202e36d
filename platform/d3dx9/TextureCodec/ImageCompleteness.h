#pragma once

// Completeness checks for the TGA and PNG files stb_image decodes. It pads whatever is missing at the
// end of a TGA file with zeros and reports success, and stops reading a PNG once the pixels are decoded,
// so a truncated file could load as a picture with a black end; these walk the file's structure,
// without decoding, to report the truncation. (JPEG: see JpegStructure.h.)

#include "platform/d3dx9/TextureCodec/CodecStatus.h"

#include <cstdint>
#include <span>

namespace d3dxtex
{

// Every pixel the header promises is present, for plain and run-length encoded images.
CodecStatus CheckTgaComplete(std::span<const std::uint8_t> file);

// Every chunk is whole up to and including IEND.
CodecStatus CheckPngComplete(std::span<const std::uint8_t> file);

} // namespace d3dxtex
