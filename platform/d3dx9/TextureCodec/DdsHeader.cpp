/*
 * Converts the 124 header bytes that follow the DDS magic to and from a DdsHeader. Both directions
 * run one field walker with a different visitor, which either loads a little-endian value into the
 * field or stores it. Neither checks field values or buffer length, so callers supply 124
 * accessible bytes and judge the contents themselves.
 */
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
// Offsets count from the end of the magic, so this block starts at file byte 76. Its 32 bytes end
// at 104, where kCaps begins.
constexpr std::size_t kPixelFormat = 72;
constexpr std::size_t kCaps = 104;
constexpr std::size_t kCaps2 = 108;

// Assembling single bytes works at any alignment and host byte order: 44 44 53 20 gives
// 0x20534444.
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

// Every field with its offset: reading and writing walk the same list, so they cannot disagree.
template <class Header, class Visit> void ForEachField(Header& header, Visit visit)
{
    visit(0, header.size);
    visit(kFlags, header.flags);
    visit(kHeight, header.height);
    visit(kWidth, header.width);
    visit(kPitch, header.pitchOrLinearSize);
    visit(kDepth, header.depth);
    visit(kMipCount, header.mipMapCount);
    auto& format = header.pixelFormat;
    visit(kPixelFormat, format.size);
    visit(kPixelFormat + 4, format.flags);
    visit(kPixelFormat + 8, format.fourCC);
    visit(kPixelFormat + 12, format.rgbBitCount);
    visit(kPixelFormat + 16, format.rBitMask);
    visit(kPixelFormat + 20, format.gBitMask);
    visit(kPixelFormat + 24, format.bBitMask);
    visit(kPixelFormat + 28, format.aBitMask);
    visit(kCaps, header.caps);
    visit(kCaps2, header.caps2);
}

} // namespace

DdsHeader ParseDdsHeader(const std::uint8_t* bytes)
{
    DdsHeader header;
    ForEachField(header, [bytes](std::size_t offset, DWORD& field) { field = ReadDword(bytes, offset); });
    return header;
}

void SerializeDdsHeader(const DdsHeader& header, std::uint8_t* bytes)
{
    // The walker skips bytes 28 to 71 and 112 to 123, so without this fill they would keep the
    // buffer's old contents.
    std::fill_n(bytes, kDdsHeaderBytes, std::uint8_t{0});
    ForEachField(header, [bytes](std::size_t offset, DWORD field) { WriteDword(bytes, offset, field); });
}

} // namespace d3dxtex
