#pragma once

// Texture files in memory, whatever their type: the entry points the D3DX texture functions wrap.
// DDS, PNG and JPEG are told by their signatures; a file with none of them is read as TGA when it
// parses as one.

#include "platform/d3dx9/TextureCodec/D3DXImageInfo.h"
#include "platform/d3dx9/TextureCodec/TextureImage.h"

#include <cstdint>
#include <span>
#include <vector>

namespace d3dxtex
{

CodecStatus DetectImageFileFormat(std::span<const std::uint8_t> file, D3DXIMAGE_FILEFORMAT& fileFormat);

// What D3DXGetImageInfoFromFileInMemory reports; no pixels are decoded.
CodecStatus GetImageInfoFromFileInMemory(std::span<const std::uint8_t> file, D3DXIMAGE_INFO& info);

// The file's image as stored (DDS) or as decoded (JPEG, PNG, TGA). `info`, when given, receives the
// file's description. Outputs are left as they were on failure.
CodecStatus DecodeImageFile(std::span<const std::uint8_t> file, TextureImage& image,
                            D3DXIMAGE_INFO* info = nullptr);

// The image as a DDS (everything), TGA, PNG or JPEG (top level) file.
CodecStatus EncodeImageFile(const TextureImage& image, D3DXIMAGE_FILEFORMAT fileFormat,
                            std::vector<std::uint8_t>& file);

} // namespace d3dxtex
