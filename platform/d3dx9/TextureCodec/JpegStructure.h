#pragma once

// A walk over the segments of a JPEG file, without decoding it, that every file must pass before
// stb_image sees it. stb_image 2.27 writes past its Huffman tables when a table has more than 256
// symbols, reads uninitialised tables when a scan names one that was never defined, and pads a cut-off
// file with zeros; all three are reported here instead.

#include "platform/d3dx9/TextureCodec/CodecStatus.h"

#include <cstdint>
#include <span>

namespace d3dxtex
{

// Truncated when a segment or the image data is cut off or the end-of-image marker is missing;
// DecodeFailed for a malformed segment, an oversized Huffman table or a scan using an undefined one.
CodecStatus CheckJpegStructure(std::span<const std::uint8_t> file);

} // namespace d3dxtex
