/*
 * Assembles DDS files in memory for the tests. ArgbFields or FourCCFields fills in a description,
 * a test may then alter it, and BuildDdsFile writes it at fixed offsets and appends the texel
 * data. Nothing is checked for consistency, so contradictory headers can be built too.
 */
#include "platform/d3dx9/tests/TextureCodec/DdsTestFiles.h"

namespace textest
{

// The first character lands in the low byte, so PutU32 writes the code in reading order: "DDS "
// becomes 0x20534444. Going through unsigned char keeps a negative char from spreading its sign
// into the higher bytes.
std::uint32_t FourCC(const char (&code)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 8) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])) << 24);
}

DdsFields ArgbFields(std::uint32_t width, std::uint32_t height)
{
    DdsFields fields;
    fields.width = width;
    fields.height = height;
    // Added to the default flags, 0x1007 becomes 0x100F.
    fields.flags |= 0x8; // pitch
    fields.pitch = width * 4;
    fields.pixelFormatFlags = 0x41; // RGB, alpha pixels
    fields.bitCount = 32;
    fields.masks[0] = 0x00FF0000;
    fields.masks[1] = 0x0000FF00;
    fields.masks[2] = 0x000000FF;
    fields.masks[3] = 0xFF000000;
    return fields;
}

DdsFields FourCCFields(std::uint32_t fourCC, std::uint32_t width, std::uint32_t height)
{
    DdsFields fields;
    fields.width = width;
    fields.height = height;
    fields.pixelFormatFlags = 0x4;
    fields.fourCC = fourCC;
    return fields;
}

// Overwrites four existing bytes, low byte first; the vector is not grown, so offset + 4 must not
// exceed its size.
void PutU32(std::vector<std::uint8_t>& file, std::size_t offset, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
    {
        file[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint32_t GetU32(const std::vector<std::uint8_t>& file, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
    {
        value |= static_cast<std::uint32_t>(file[offset + i]) << (8 * i);
    }
    return value;
}

std::vector<std::uint8_t> BuildDdsFile(const DdsFields& fields, const std::vector<std::uint8_t>& data)
{
    // The 4-byte magic and the 124-byte header make 128 bytes; whatever is not written below stays
    // zero.
    std::vector<std::uint8_t> file(kDdsHeaderEnd, 0);
    PutU32(file, kAtMagic, FourCC("DDS "));
    // This size and the pixel format's 32 do not come from fields, so a test that needs other
    // values has to patch the finished file with PutU32.
    PutU32(file, kAtHeaderSize, 124);
    PutU32(file, kAtFlags, fields.flags);
    PutU32(file, kAtHeight, fields.height);
    PutU32(file, kAtWidth, fields.width);
    PutU32(file, kAtPitch, fields.pitch);
    PutU32(file, kAtDepth, fields.depth);
    PutU32(file, kAtMipCount, fields.mipCount);
    PutU32(file, kAtPixelFormatSize, 32);
    PutU32(file, kAtPixelFormatFlags, fields.pixelFormatFlags);
    PutU32(file, kAtFourCC, fields.fourCC);
    PutU32(file, kAtBitCount, fields.bitCount);
    for (std::size_t i = 0; i < 4; ++i)
    {
        PutU32(file, kAtRedMask + 4 * i, fields.masks[i]);
    }
    PutU32(file, kAtCaps, fields.caps);
    PutU32(file, kAtCaps2, fields.caps2);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

} // namespace textest
