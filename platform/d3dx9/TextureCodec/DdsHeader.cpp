#include "platform/d3dx9/TextureCodec/DdsHeader.h"

#include <algorithm>

namespace d3dxtex
{

namespace
{

// Field offsets within the 124-byte header.
constexpr std::size_t kFlags = 4;
constexpr std::size_t kHeight = 8;
constexpr std::size_t kWidth = 12;
constexpr std::size_t kPitch = 16;
constexpr std::size_t kDepth = 20;
constexpr std::size_t kMipCount = 24;
constexpr std::size_t kPixelFormat = 72;
constexpr std::size_t kCaps = 104;
constexpr std::size_t kCaps2 = 108;

DWORD ReadDword(const std::uint8_t* bytes, std::size_t offset)
{
    return static_cast<DWORD>(bytes[offset]) | (static_cast<DWORD>(bytes[offset + 1]) << 8) |
           (static_cast<DWORD>(bytes[offset + 2]) << 16) | (static_cast<DWORD>(bytes[offset + 3]) << 24);
}

void WriteDword(std::uint8_t* bytes, std::size_t offset, DWORD value)
{
    for (std::size_t i = 0; i < 4; ++i)
    {
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

} // namespace

DdsHeader ParseDdsHeader(const std::uint8_t* bytes)
{
    DdsHeader header;
    header.size = ReadDword(bytes, 0);
    header.flags = ReadDword(bytes, kFlags);
    header.height = ReadDword(bytes, kHeight);
    header.width = ReadDword(bytes, kWidth);
    header.pitchOrLinearSize = ReadDword(bytes, kPitch);
    header.depth = ReadDword(bytes, kDepth);
    header.mipMapCount = ReadDword(bytes, kMipCount);
    DdsPixelFormat& format = header.pixelFormat;
    format.size = ReadDword(bytes, kPixelFormat);
    format.flags = ReadDword(bytes, kPixelFormat + 4);
    format.fourCC = ReadDword(bytes, kPixelFormat + 8);
    format.rgbBitCount = ReadDword(bytes, kPixelFormat + 12);
    format.rBitMask = ReadDword(bytes, kPixelFormat + 16);
    format.gBitMask = ReadDword(bytes, kPixelFormat + 20);
    format.bBitMask = ReadDword(bytes, kPixelFormat + 24);
    format.aBitMask = ReadDword(bytes, kPixelFormat + 28);
    header.caps = ReadDword(bytes, kCaps);
    header.caps2 = ReadDword(bytes, kCaps2);
    return header;
}

void SerializeDdsHeader(const DdsHeader& header, std::uint8_t* bytes)
{
    std::fill_n(bytes, kDdsHeaderBytes, std::uint8_t{0});
    WriteDword(bytes, 0, header.size);
    WriteDword(bytes, kFlags, header.flags);
    WriteDword(bytes, kHeight, header.height);
    WriteDword(bytes, kWidth, header.width);
    WriteDword(bytes, kPitch, header.pitchOrLinearSize);
    WriteDword(bytes, kDepth, header.depth);
    WriteDword(bytes, kMipCount, header.mipMapCount);
    const DdsPixelFormat& format = header.pixelFormat;
    WriteDword(bytes, kPixelFormat, format.size);
    WriteDword(bytes, kPixelFormat + 4, format.flags);
    WriteDword(bytes, kPixelFormat + 8, format.fourCC);
    WriteDword(bytes, kPixelFormat + 12, format.rgbBitCount);
    WriteDword(bytes, kPixelFormat + 16, format.rBitMask);
    WriteDword(bytes, kPixelFormat + 20, format.gBitMask);
    WriteDword(bytes, kPixelFormat + 24, format.bBitMask);
    WriteDword(bytes, kPixelFormat + 28, format.aBitMask);
    WriteDword(bytes, kCaps, header.caps);
    WriteDword(bytes, kCaps2, header.caps2);
}

} // namespace d3dxtex
