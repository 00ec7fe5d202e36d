#pragma once

// JPEG, PNG and TGA files to and from TextureImage. Decoded images are one level of A8R8G8B8 when the
// file has alpha and X8R8G8B8 (alpha 255) when it has not, whatever the file's own channel layout.
// Encoders write the first slice of the top level of the first face, converted from the image's format.

#include "platform/d3dx9/TextureCodec/D3DXImageInfo.h"
#include "platform/d3dx9/TextureCodec/TextureImage.h"

#include <cstdint>
#include <span>
#include <vector>

namespace d3dxtex
{

inline constexpr int kDefaultJpegQuality = 90;

bool HasPngSignature(std::span<const std::uint8_t> file);
bool HasJpegSignature(std::span<const std::uint8_t> file);

// Size and format of a JPEG, PNG or TGA file without decoding its pixels. `fileFormat` says which of
// the three the caller takes the file for (by its signature; TGA has none).
CodecStatus ReadStbImageInfo(std::span<const std::uint8_t> file, D3DXIMAGE_FILEFORMAT fileFormat,
                             D3DXIMAGE_INFO& info);

// `image` is left as it was on failure.
CodecStatus ReadStbImage(std::span<const std::uint8_t> file, D3DXIMAGE_FILEFORMAT fileFormat,
                         TextureImage& image);

CodecStatus WriteTga(const TextureImage& image, std::vector<std::uint8_t>& file);
CodecStatus WritePng(const TextureImage& image, std::vector<std::uint8_t>& file);
CodecStatus WriteJpg(const TextureImage& image, int quality, std::vector<std::uint8_t>& file);

} // namespace d3dxtex
