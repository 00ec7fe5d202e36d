/*
 * Serialises a font held in memory into a binary BMFont file. WriteBmfFile begins with the header
 * and appends the blocks one by one; each block function returns a bare payload, which
 * AppendBmfBlock frames with its type and length. Numbers wider than a byte are written low byte
 * first, so the result does not depend on the machine's byte order or on struct padding. The order
 * of the Put calls is the file layout: moving or widening one shifts everything after it.
 */
#include "tools/fontbake/BmfFile.h"

namespace fontbake
{
namespace
{
void PutU8(Bytes& out, std::uint8_t value)
{
    out.push_back(value);
}

void PutU16(Bytes& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The cast keeps the two's complement bits: -2 is written as FE FF.
void PutI16(Bytes& out, std::int16_t value)
{
    PutU16(out, static_cast<std::uint16_t>(value));
}

void PutU32(Bytes& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
}

// The closing zero marks where the text ends, as no length is stored.
void PutString(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}
} // namespace

Bytes BmfHeader(std::uint8_t version)
{
    return Bytes{'B', 'M', 'F', version};
}

Bytes InfoBlockBytes(const TBmfInfo& info)
{
    Bytes out;
    PutI16(out, info.fontSize);
    PutU8(out, info.bitField);
    PutU8(out, info.charSet);
    PutU16(out, info.stretchH);
    PutU8(out, info.antiAliasing);
    for (std::uint8_t value : info.padding)
        PutU8(out, value);
    for (std::uint8_t value : info.spacing)
        PutU8(out, value);
    PutU8(out, info.outline);
    // The name has no fixed length, so it comes after all the fixed fields.
    PutString(out, info.faceName);
    return out;
}

Bytes CommonBlockBytes(const TBmfCommon& common)
{
    Bytes out;
    PutU16(out, common.lineHeight);
    PutU16(out, common.base);
    PutU16(out, common.scaleW);
    PutU16(out, common.scaleH);
    PutU16(out, common.pages);
    PutU8(out, common.bitField);
    PutU8(out, common.alphaChannel);
    PutU8(out, common.redChannel);
    PutU8(out, common.greenChannel);
    PutU8(out, common.blueChannel);
    return out;
}

// A name's position is its page number, which the page field of the characters refers to.
Bytes PagesBlockBytes(const std::vector<std::string>& pages)
{
    Bytes out;
    for (const std::string& page : pages)
        PutString(out, page);
    return out;
}

// Each record takes 20 bytes. No count is written; it follows from the block's length.
Bytes CharsBlockBytes(const std::vector<TBmfChar>& chars)
{
    Bytes out;
    for (const TBmfChar& c : chars)
    {
        PutU32(out, c.id);
        PutU16(out, c.x);
        PutU16(out, c.y);
        PutU16(out, c.width);
        PutU16(out, c.height);
        PutI16(out, c.xOffset);
        PutI16(out, c.yOffset);
        PutI16(out, c.xAdvance);
        PutU8(out, c.page);
        PutU8(out, c.channel);
    }
    return out;
}

// Each pair takes 10 bytes, and here too the count follows from the length.
Bytes KerningBlockBytes(const std::vector<TBmfKerning>& kerning)
{
    Bytes out;
    for (const TBmfKerning& pair : kerning)
    {
        PutU32(out, pair.first);
        PutU32(out, pair.second);
        PutI16(out, pair.amount);
    }
    return out;
}

void AppendBmfBlock(Bytes& file, std::uint8_t type, const Bytes& payload)
{
    file.push_back(type);
    // The length covers the payload only, not the 5 bytes of type and length. 95 characters give
    // 1900, written as 6C 07 00 00.
    PutU32(file, static_cast<std::uint32_t>(payload.size()));
    file.insert(file.end(), payload.begin(), payload.end());
}

Bytes WriteBmfFile(const TBmfFont& font)
{
    Bytes file = BmfHeader();
    AppendBmfBlock(file, kBmfInfo, InfoBlockBytes(font.info));
    AppendBmfBlock(file, kBmfCommon, CommonBlockBytes(font.common));
    AppendBmfBlock(file, kBmfPages, PagesBlockBytes(font.pages));
    AppendBmfBlock(file, kBmfChars, CharsBlockBytes(font.chars));
    // A font without kerning pairs gets no kerning block at all, while the other four blocks are
    // written even when their lists are empty.
    if (!font.kerning.empty())
        AppendBmfBlock(file, kBmfKerning, KerningBlockBytes(font.kerning));
    return file;
}

} // namespace fontbake
