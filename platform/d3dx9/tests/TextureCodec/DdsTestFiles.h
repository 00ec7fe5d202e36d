#pragma once

// DDS files built field by field at the file's own offsets, independently of the codec's header code,
// so tests can state exactly what a file says, including what a hostile one says.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace textest
{

// Offsets in the file, the four-byte magic included.
enum DdsOffset : std::size_t
{
    kAtMagic = 0,
    kAtHeaderSize = 4,
    kAtFlags = 8,
    kAtHeight = 12,
    kAtWidth = 16,
    kAtPitch = 20,
    kAtDepth = 24,
    kAtMipCount = 28,
    kAtPixelFormatSize = 76,
    kAtPixelFormatFlags = 80,
    kAtFourCC = 84,
    kAtBitCount = 88,
    kAtRedMask = 92,
    kAtGreenMask = 96,
    kAtBlueMask = 100,
    kAtAlphaMask = 104,
    kAtCaps = 108,
    kAtCaps2 = 112,
    kDdsHeaderEnd = 128
};

struct DdsFields
{
    std::uint32_t flags = 0x1007; // caps, height, width, pixel format
    std::uint32_t height = 1;
    std::uint32_t width = 1;
    std::uint32_t pitch = 0;
    std::uint32_t depth = 0;
    std::uint32_t mipCount = 0;
    std::uint32_t pixelFormatFlags = 0;
    std::uint32_t fourCC = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    std::uint32_t caps = 0x1000;
    std::uint32_t caps2 = 0;
};

std::uint32_t FourCC(const char (&code)[5]);

DdsFields ArgbFields(std::uint32_t width, std::uint32_t height);
DdsFields FourCCFields(std::uint32_t fourCC, std::uint32_t width, std::uint32_t height);

std::vector<std::uint8_t> BuildDdsFile(const DdsFields& fields, const std::vector<std::uint8_t>& data);

void PutU32(std::vector<std::uint8_t>& file, std::size_t offset, std::uint32_t value);
std::uint32_t GetU32(const std::vector<std::uint8_t>& file, std::size_t offset);

} // namespace textest
