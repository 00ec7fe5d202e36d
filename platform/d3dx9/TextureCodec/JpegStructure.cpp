#include "platform/d3dx9/TextureCodec/JpegStructure.h"

#include <cstddef>
#include <string>

namespace d3dxtex
{

namespace
{

constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kDefineHuffmanTables = 0xC4;
constexpr std::uint8_t kStartOfScan = 0xDA;

// Which Huffman tables have been defined so far: [0] DC, [1] AC, four of each.
struct DefinedTables
{
    bool table[2][4] = {};
};

std::size_t ReadU16Be(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return (std::size_t{bytes[at]} << 8) | std::size_t{bytes[at + 1]};
}

bool IsStandaloneMarker(std::uint8_t marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

CodecStatus Malformed(const char* what)
{
    return CodecStatus::Failure(CodecError::DecodeFailed, std::string("JPEG: ") + what);
}

CodecStatus Truncated(const char* what)
{
    return CodecStatus::Failure(CodecError::Truncated, std::string("JPEG: file ends ") + what);
}

// Each table is a class-and-id byte, sixteen code counts and as many symbols as the counts add up to,
// at most 256; the tables must fill the segment exactly.
bool ReadHuffmanTables(std::span<const std::uint8_t> segment, DefinedTables& defined)
{
    constexpr std::size_t kTableHeader = 17;
    std::size_t at = 0;
    while (at < segment.size())
    {
        if (segment.size() - at < kTableHeader)
        {
            return false;
        }
        const unsigned tableClass = segment[at] >> 4;
        const unsigned id = segment[at] & 15u;
        std::size_t symbols = 0;
        for (std::size_t i = 1; i < kTableHeader; ++i)
        {
            symbols += segment[at + i];
        }
        if (tableClass > 1 || id > 3 || symbols > 256 || segment.size() - at - kTableHeader < symbols)
        {
            return false;
        }
        defined.table[tableClass][id] = true;
        at += kTableHeader + symbols;
    }
    return true;
}

// A scan header: component count, (component, DC table << 4 | AC table) per component, then spectral
// start, spectral end and the approximation bits. A scan decodes DC with Huffman codes when it starts at
// coefficient 0 and is not a refinement, and AC when it ends past coefficient 0.
bool ScanTablesDefined(std::span<const std::uint8_t> segment, const DefinedTables& defined)
{
    if (segment.empty() || segment.size() < 1 + 2 * std::size_t{segment[0]} + 3)
    {
        return false;
    }
    const std::size_t components = segment[0];
    const std::uint8_t spectralStart = segment[1 + 2 * components];
    const std::uint8_t spectralEnd = segment[2 + 2 * components];
    const std::uint8_t approximationHigh = segment[3 + 2 * components] >> 4;
    const bool usesDc = spectralStart == 0 && approximationHigh == 0;
    const bool usesAc = spectralEnd > 0;
    for (std::size_t c = 0; c < components; ++c)
    {
        const unsigned dc = segment[2 + 2 * c] >> 4;
        const unsigned ac = segment[2 + 2 * c] & 15u;
        if ((usesDc && (dc > 3 || !defined.table[0][dc])) || (usesAc && (ac > 3 || !defined.table[1][ac])))
        {
            return false;
        }
    }
    return true;
}

// Entropy-coded data escapes 0xFF as FF 00 and carries restart markers FF D0..D7 inline; the next other
// marker ends the scan. The file's size when none follows.
std::size_t NextMarkerAfterScan(std::span<const std::uint8_t> file, std::size_t at)
{
    for (; at + 1 < file.size(); ++at)
    {
        const std::uint8_t next = file[at + 1];
        if (file[at] == 0xFF && next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7))
        {
            return at;
        }
    }
    return file.size();
}

std::size_t SkipFillBytes(std::span<const std::uint8_t> file, std::size_t at)
{
    while (at + 1 < file.size() && file[at] == 0xFF && file[at + 1] == 0xFF)
    {
        ++at;
    }
    return at;
}

} // namespace

CodecStatus CheckJpegStructure(std::span<const std::uint8_t> file)
{
    DefinedTables defined;
    bool scanned = false;
    std::size_t at = 2; // after the start-of-image marker
    for (;;)
    {
        at = SkipFillBytes(file, at);
        if (at >= file.size() || file.size() - at < 2)
        {
            return Truncated(scanned ? "before its end-of-image marker" : "before the image data");
        }
        if (file[at] != 0xFF)
        {
            return Malformed("segment does not start with a marker");
        }
        const std::uint8_t marker = file[at + 1];
        if (marker == kEndOfImage)
        {
            return scanned ? CodecStatus::Success() : Malformed("no image data");
        }
        if (IsStandaloneMarker(marker))
        {
            at += 2;
            continue;
        }
        if (file.size() - at < 4 || file.size() - at - 2 < ReadU16Be(file, at + 2))
        {
            return Truncated("inside a segment");
        }
        const std::size_t length = ReadU16Be(file, at + 2);
        if (length < 2)
        {
            return Malformed("segment shorter than its length field");
        }
        const std::span<const std::uint8_t> segment = file.subspan(at + 4, length - 2);
        if (marker == kDefineHuffmanTables && !ReadHuffmanTables(segment, defined))
        {
            return Malformed("Huffman table segment does not hold whole tables of at most 256 symbols");
        }
        if (marker == kStartOfScan && !ScanTablesDefined(segment, defined))
        {
            return Malformed("scan uses a Huffman table that was never defined");
        }
        at += 4 + segment.size();
        if (marker == kStartOfScan)
        {
            scanned = true;
            at = NextMarkerAfterScan(file, at);
        }
    }
}

} // namespace d3dxtex
