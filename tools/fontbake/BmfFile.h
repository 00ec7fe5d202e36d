#pragma once

// Writer of the binary bitmap-font format, version 3: "BMF", the version byte, then blocks of a type
// byte, a 32-bit little-endian size and the block's bytes. The baker writes whole files with it;
// tests assemble damaged ones from its pieces.

#include <cstdint>
#include <string>
#include <vector>

namespace fontbake
{

using Bytes = std::vector<std::uint8_t>;

enum EBmfBlock : std::uint8_t
{
    kBmfInfo = 1,
    kBmfCommon = 2,
    kBmfPages = 3,
    kBmfChars = 4,
    kBmfKerning = 5,
};

struct TBmfInfo
{
    std::int16_t fontSize = 0;
    std::uint8_t bitField = 0; // bit 7: unicode
    std::uint8_t charSet = 0;
    std::uint16_t stretchH = 100;
    std::uint8_t antiAliasing = 1;
    std::uint8_t padding[4] = {}; // up, right, down, left
    std::uint8_t spacing[2] = {}; // horizontal, vertical
    std::uint8_t outline = 0;
    std::string faceName;
};

struct TBmfCommon
{
    std::uint16_t lineHeight = 0;
    std::uint16_t base = 0;
    std::uint16_t scaleW = 0;
    std::uint16_t scaleH = 0;
    std::uint16_t pages = 0;
    std::uint8_t bitField = 0;
    std::uint8_t alphaChannel = 0;
    std::uint8_t redChannel = 4;
    std::uint8_t greenChannel = 4;
    std::uint8_t blueChannel = 4;
};

struct TBmfChar
{
    std::uint32_t id = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::int16_t xOffset = 0;
    std::int16_t yOffset = 0;
    std::int16_t xAdvance = 0;
    std::uint8_t page = 0;
    std::uint8_t channel = 15;
};

struct TBmfKerning
{
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    std::int16_t amount = 0;
};

struct TBmfFont
{
    TBmfInfo info;
    TBmfCommon common;
    std::vector<std::string> pages;
    std::vector<TBmfChar> chars;
    std::vector<TBmfKerning> kerning;
};

Bytes BmfHeader(std::uint8_t version = 3);
Bytes InfoBlockBytes(const TBmfInfo& info);
Bytes CommonBlockBytes(const TBmfCommon& common);
// The names one after another, each with its terminating zero.
Bytes PagesBlockBytes(const std::vector<std::string>& pages);
Bytes CharsBlockBytes(const std::vector<TBmfChar>& chars);
Bytes KerningBlockBytes(const std::vector<TBmfKerning>& kerning);
// Appends a block: the type, the payload's size and the payload.
void AppendBmfBlock(Bytes& file, std::uint8_t type, const Bytes& payload);

// A whole file: the header and the info, common, pages and chars blocks, then the kerning block when
// there are pairs.
Bytes WriteBmfFile(const TBmfFont& font);

} // namespace fontbake
