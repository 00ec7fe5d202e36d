#pragma once

// The DDS file header: the four-byte magic "DDS " followed by a 124-byte little-endian header whose
// pixel-format block names the format by FOURCC or by channel masks. Levels follow the header face by
// face, mip 0 first, rows tightly packed.

#include "platform/win32/WinTypes.h"

#include <cstddef>
#include <cstdint>

namespace d3dxtex
{

inline constexpr DWORD kDdsMagic = 0x20534444; // "DDS "
inline constexpr std::size_t kDdsHeaderBytes = 124;
inline constexpr std::size_t kDdsPixelFormatBytes = 32;
inline constexpr std::size_t kDdsDataOffset = 4 + kDdsHeaderBytes;

// Header flags.
inline constexpr DWORD DDSD_CAPS = 0x1;
inline constexpr DWORD DDSD_HEIGHT = 0x2;
inline constexpr DWORD DDSD_WIDTH = 0x4;
inline constexpr DWORD DDSD_PITCH = 0x8;
inline constexpr DWORD DDSD_PIXELFORMAT = 0x1000;
inline constexpr DWORD DDSD_MIPMAPCOUNT = 0x20000;
inline constexpr DWORD DDSD_LINEARSIZE = 0x80000;
inline constexpr DWORD DDSD_DEPTH = 0x800000;

// Pixel-format flags.
inline constexpr DWORD DDPF_ALPHAPIXELS = 0x1;
inline constexpr DWORD DDPF_ALPHA = 0x2;
inline constexpr DWORD DDPF_FOURCC = 0x4;
inline constexpr DWORD DDPF_RGB = 0x40;
inline constexpr DWORD DDPF_LUMINANCE = 0x20000;

// Capability flags.
inline constexpr DWORD DDSCAPS_COMPLEX = 0x8;
inline constexpr DWORD DDSCAPS_TEXTURE = 0x1000;
inline constexpr DWORD DDSCAPS_MIPMAP = 0x400000;
inline constexpr DWORD DDSCAPS2_CUBEMAP = 0x200;
inline constexpr DWORD DDSCAPS2_CUBEMAP_ALLFACES = 0xFC00;
inline constexpr DWORD DDSCAPS2_VOLUME = 0x200000;

struct DdsPixelFormat
{
    DWORD size = kDdsPixelFormatBytes;
    DWORD flags = 0;
    DWORD fourCC = 0;
    DWORD rgbBitCount = 0;
    DWORD rBitMask = 0;
    DWORD gBitMask = 0;
    DWORD bBitMask = 0;
    DWORD aBitMask = 0;
};

struct DdsHeader
{
    DWORD size = kDdsHeaderBytes;
    DWORD flags = 0;
    DWORD height = 0;
    DWORD width = 0;
    DWORD pitchOrLinearSize = 0;
    DWORD depth = 0;
    DWORD mipMapCount = 0;
    DdsPixelFormat pixelFormat;
    DWORD caps = 0;
    DWORD caps2 = 0;
};

// Reads the header from the kDdsHeaderBytes bytes after the magic.
DdsHeader ParseDdsHeader(const std::uint8_t* bytes);

// Writes the header as kDdsHeaderBytes bytes; reserved fields are zero.
void SerializeDdsHeader(const DdsHeader& header, std::uint8_t* bytes);

} // namespace d3dxtex
