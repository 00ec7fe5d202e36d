/*
 * Converts texture levels between pixel formats by way of A8R8G8B8 words, so channels wider than 8
 * bits lose their extra precision. One function turns a level into words, another turns words into
 * a level, and the whole-image conversion chains the two for each level. Block-compressed levels
 * go to the DXT routines in one piece; other formats are handled texel by texel, as a
 * little-endian integer cut into bit fields. Format and storage are checked before any texel is
 * touched, because the loops index by pitch without bounds checks.
 */
#include "platform/d3dx9/TextureCodec/PixelConversion.h"

#include "platform/d3dx9/TextureCodec/DxtLevel.h"
#include "platform/d3dx9/TextureCodec/TextureFormatLayout.h"

#include <string>
#include <utility>

namespace d3dxtex
{

namespace
{

// One texel with each channel as 0 to 255 in its own word. The member order matters, since Pack
// and Unpack callers fill it by position: alpha, red, green, blue.
struct Rgba
{
    std::uint32_t a, r, g, b;
};

// Scales 0..maximum to 0..255, rounding to nearest by adding half the divisor. A 5-bit 16 gives
// (4080 + 15) / 31 = 132, and the maximum gives exactly 255.
std::uint32_t Widen(std::uint32_t value, std::uint32_t maximum)
{
    return (value * 255u + maximum / 2) / maximum;
}

// The way back from 8 bits, rounded likewise: 132 to 5 bits gives (4092 + 127) / 255 = 16, the
// value Widen started from.
std::uint32_t Narrow(std::uint32_t value8, std::uint32_t maximum)
{
    return (value8 * maximum + 127u) / 255u;
}

// Undoes Widen16 exactly, as 257 * 255 is 65535. The largest product, 65535 * 255, still fits 32
// bits.
std::uint32_t Narrow16(std::uint32_t value16)
{
    return (value16 * 255u + 32767u) / 65535u;
}

// Channels are not masked, so a value above 255 would spill into its neighbour.
std::uint32_t Pack(const Rgba& c)
{
    return (c.a << 24) | (c.r << 16) | (c.g << 8) | c.b;
}

Rgba Unpack(std::uint32_t argb)
{
    return {argb >> 24, (argb >> 16) & 0xFFu, (argb >> 8) & 0xFFu, argb & 0xFFu};
}

// Reads exactly `count` bytes, at most 8, so a 3-byte texel at the end of a level does not read
// past it. The R5G6B5 bytes 00 F8 become 0xF800, which is full red.
std::uint64_t ReadLittleEndian(const std::uint8_t* bytes, UINT count)
{
    std::uint64_t value = 0;
    for (UINT i = 0; i < count; ++i)
    {
        value |= std::uint64_t{bytes[i]} << (8 * i);
    }
    return value;
}

void WriteLittleEndian(std::uint8_t* bytes, UINT count, std::uint64_t value)
{
    for (UINT i = 0; i < count; ++i)
    {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// `bits` must stay below 32 because the mask is built from a 32-bit 1. Field(0xF800, 11, 5) is 31.
std::uint32_t Field(std::uint64_t value, int shift, int bits)
{
    return static_cast<std::uint32_t>((value >> shift) & ((1u << bits) - 1u));
}

// The weights add up to 256, so a grey texel keeps its value: 255 gives (65280 + 128) >> 8 = 255.
std::uint32_t Luminance(const Rgba& c)
{
    return (c.r * 77u + c.g * 150u + c.b * 29u + 128u) >> 8;
}

// One texel of the format as A8R8G8B8.
std::uint32_t ReadTexel(D3DFORMAT format, const std::uint8_t* p, UINT size)
{
    const std::uint64_t v = ReadLittleEndian(p, size);
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
        return static_cast<std::uint32_t>(v);
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R8G8B8:
        // The top byte is forced to 255: it is unused in X8R8G8B8 and absent, thus read as zero,
        // in R8G8B8.
        return static_cast<std::uint32_t>(v) | 0xFF000000u;
    case D3DFMT_A8B8G8R8:
        return Pack({Field(v, 24, 8), Field(v, 0, 8), Field(v, 8, 8), Field(v, 16, 8)});
    case D3DFMT_X8B8G8R8:
        return Pack({255, Field(v, 0, 8), Field(v, 8, 8), Field(v, 16, 8)});
    case D3DFMT_R5G6B5:
        return Pack({255, Widen(Field(v, 11, 5), 31), Widen(Field(v, 5, 6), 63), Widen(Field(v, 0, 5), 31)});
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        return Pack({format == D3DFMT_X1R5G5B5 ? 255u : Field(v, 15, 1) * 255u, Widen(Field(v, 10, 5), 31),
                     Widen(Field(v, 5, 5), 31), Widen(Field(v, 0, 5), 31)});
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        // Multiplying by 17 repeats the four bits, 0xA becoming 0xAA, and so reaches 255 exactly
        // without rounding; 85 does the same for two bits.
        return Pack({format == D3DFMT_X4R4G4B4 ? 255u : Field(v, 12, 4) * 17u, Field(v, 8, 4) * 17u,
                     Field(v, 4, 4) * 17u, Field(v, 0, 4) * 17u});
    case D3DFMT_A2R10G10B10:
        return Pack({Field(v, 30, 2) * 85u, Widen(Field(v, 20, 10), 1023), Widen(Field(v, 10, 10), 1023),
                     Widen(Field(v, 0, 10), 1023)});
    case D3DFMT_A2B10G10R10:
        return Pack({Field(v, 30, 2) * 85u, Widen(Field(v, 0, 10), 1023), Widen(Field(v, 10, 10), 1023),
                     Widen(Field(v, 20, 10), 1023)});
    case D3DFMT_A8:
        return Pack({Field(v, 0, 8), 0, 0, 0});
    case D3DFMT_L8:
        return Pack({255, Field(v, 0, 8), Field(v, 0, 8), Field(v, 0, 8)});
    case D3DFMT_A8L8:
        return Pack({Field(v, 8, 8), Field(v, 0, 8), Field(v, 0, 8), Field(v, 0, 8)});
    case D3DFMT_L16:
    {
        const std::uint32_t l = Narrow16(Field(v, 0, 16));
        return Pack({255, l, l, l});
    }
    case D3DFMT_G16R16:
        // Channels the format lacks read as 255 here, whereas A8 above reads its missing colour as
        // black.
        return Pack({255, Narrow16(Field(v, 0, 16)), Narrow16(Field(v, 16, 16)), 255});
    case D3DFMT_A16B16G16R16:
        return Pack({Narrow16(Field(v, 48, 16)), Narrow16(Field(v, 0, 16)), Narrow16(Field(v, 16, 16)),
                     Narrow16(Field(v, 32, 16))});
    default:
        return 0;
    }
}

// Repeats the byte, 0xAB becoming 0xABAB. The result is 64 bits wide so that EncodeTexel can shift
// it by up to 48.
std::uint64_t Widen16(std::uint32_t value8)
{
    return std::uint64_t{value8} * 257u;
}

// Mirrors ReadTexel, and a format added to one needs its case in the other. The unused bits of
// X1R5G5B5 and X4R4G4B4 are written as ones, while X8R8G8B8 and X8B8G8R8 store the alpha they are
// given.
std::uint64_t EncodeTexel(D3DFORMAT format, const Rgba& c)
{
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return Pack(c);
    case D3DFMT_R8G8B8:
        return Pack(c) & 0x00FFFFFFu;
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
        // Red and blue trade places in the initialiser, which puts red in the lowest byte.
        return Pack({c.a, c.b, c.g, c.r});
    case D3DFMT_R5G6B5:
        return (Narrow(c.r, 31) << 11) | (Narrow(c.g, 63) << 5) | Narrow(c.b, 31);
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        // One-bit alpha is a threshold: 128 and above is stored as 1, 127 and below as 0.
        return ((format == D3DFMT_X1R5G5B5 || c.a >= 128 ? 1u : 0u) << 15) | (Narrow(c.r, 31) << 10) |
               (Narrow(c.g, 31) << 5) | Narrow(c.b, 31);
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        return ((format == D3DFMT_X4R4G4B4 ? 15u : Narrow(c.a, 15)) << 12) | (Narrow(c.r, 15) << 8) |
               (Narrow(c.g, 15) << 4) | Narrow(c.b, 15);
    case D3DFMT_A2R10G10B10:
        return (std::uint64_t{Narrow(c.a, 3)} << 30) | (Narrow(c.r, 1023) << 20) | (Narrow(c.g, 1023) << 10) |
               Narrow(c.b, 1023);
    case D3DFMT_A2B10G10R10:
        return (std::uint64_t{Narrow(c.a, 3)} << 30) | (Narrow(c.b, 1023) << 20) | (Narrow(c.g, 1023) << 10) |
               Narrow(c.r, 1023);
    case D3DFMT_A8:
        return c.a;
    case D3DFMT_L8:
        return Luminance(c);
    case D3DFMT_A8L8:
        return (c.a << 8) | Luminance(c);
    case D3DFMT_L16:
        return Widen16(Luminance(c));
    case D3DFMT_G16R16:
        return (Widen16(c.g) << 16) | Widen16(c.r);
    case D3DFMT_A16B16G16R16:
        return (Widen16(c.a) << 48) | (Widen16(c.b) << 32) | (Widen16(c.g) << 16) | Widen16(c.r);
    default:
        return 0;
    }
}

std::size_t TexelCount(const TextureLevel& level)
{
    return std::size_t{level.width} * level.height * level.depth;
}

CodecStatus Unconvertible(D3DFORMAT format)
{
    return CodecStatus::Failure(CodecError::UnsupportedFormat,
                                "pixel format " + std::to_string(format) + " cannot be converted");
}

// The layout pointer is used without a null test, so callers must have passed
// CanConvertThroughArgb first. Pitches and byte count must match exactly, since the texel loops
// compute their addresses from them.
CodecStatus CheckLevelStorage(D3DFORMAT format, const TextureLevel& level)
{
    const LevelSize size =
        ComputeLevelSize(*FindFormatLayout(format), level.width, level.height, level.depth);
    if (level.rowPitch != size.rowPitch || level.slicePitch != size.slicePitch ||
        level.bytes.size() != size.totalBytes)
    {
        return CodecStatus::Failure(CodecError::BadImage, "level storage does not match its shape");
    }
    return CodecStatus::Success();
}

} // namespace

// Float formats are refused even when they have a layout, because the texel functions handle
// integer fields only. Any other format with a layout is accepted, so a new uncompressed one also
// needs cases in ReadTexel and EncodeTexel, whose default yields 0.
bool CanConvertThroughArgb(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_R16F:
    case D3DFMT_G16R16F:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_R32F:
    case D3DFMT_G32R32F:
    case D3DFMT_A32B32G32R32F:
        return false;
    default:
        return FindFormatLayout(format) != nullptr;
    }
}

CodecStatus LevelToArgb(D3DFORMAT format, const TextureLevel& level, std::vector<std::uint32_t>& argb)
{
    if (!CanConvertThroughArgb(format))
    {
        return Unconvertible(format);
    }
    CodecStatus storage = CheckLevelStorage(format, level);
    if (!storage.Ok())
    {
        return storage;
    }
    std::vector<std::uint32_t> texels(TexelCount(level));
    if (IsBlockCompressed(format))
    {
        DecompressDxtLevel(format, level, texels.data());
    }
    else
    {
        const UINT size = FindFormatLayout(format)->blockBytes;
        // Words are packed without gaps, x fastest, then y, then z, while the level's rows are
        // found by pitch.
        std::size_t next = 0;
        for (UINT z = 0; z < level.depth; ++z)
        {
            for (UINT y = 0; y < level.height; ++y)
            {
                const std::uint8_t* row =
                    level.bytes.data() + std::size_t{z} * level.slicePitch + std::size_t{y} * level.rowPitch;
                for (UINT x = 0; x < level.width; ++x)
                {
                    texels[next++] = ReadTexel(format, row + std::size_t{x} * size, size);
                }
            }
        }
    }
    // The caller's vector is replaced only here, so the earlier returns leave it as it was.
    argb = std::move(texels);
    return CodecStatus::Success();
}

CodecStatus LevelFromArgb(D3DFORMAT format, const std::vector<std::uint32_t>& argb, TextureLevel& level)
{
    if (!CanConvertThroughArgb(format))
    {
        return Unconvertible(format);
    }
    CodecStatus storage = CheckLevelStorage(format, level);
    if (!storage.Ok())
    {
        return storage;
    }
    // Checked before anything is written: the compressor gets a bare pointer with no count, and
    // the loop below does not test `next` against the size.
    if (argb.size() != TexelCount(level))
    {
        return CodecStatus::Failure(CodecError::BadImage, "texel count does not match the level");
    }
    if (IsBlockCompressed(format))
    {
        CompressDxtLevel(format, argb.data(), level);
        return CodecStatus::Success();
    }
    const UINT size = FindFormatLayout(format)->blockBytes;
    std::size_t next = 0;
    for (UINT z = 0; z < level.depth; ++z)
    {
        for (UINT y = 0; y < level.height; ++y)
        {
            std::uint8_t* row =
                level.bytes.data() + std::size_t{z} * level.slicePitch + std::size_t{y} * level.rowPitch;
            for (UINT x = 0; x < level.width; ++x)
            {
                WriteLittleEndian(row + std::size_t{x} * size, size,
                                  EncodeTexel(format, Unpack(argb[next++])));
            }
        }
    }
    return CodecStatus::Success();
}

CodecStatus ConvertTextureImage(const TextureImage& source, D3DFORMAT target, TextureImage& converted)
{
    CodecStatus status = ValidateTextureImage(source);
    if (!status.Ok())
    {
        return status;
    }
    // Equal formats are copied as they are, which avoids any rounding or recompression and also
    // lets through valid images in formats that cannot go through ARGB.
    if (source.format == target)
    {
        converted = source;
        return CodecStatus::Success();
    }
    TextureImage result;
    status = CreateTextureImage(
        {target, source.resourceType, source.width, source.height, source.depth, source.mipLevels}, result);
    std::vector<std::uint32_t> argb;
    // Both images have the same shape and mip count, so index i names the same face and mip in
    // each. A failed creation skips the loop, and a failed level ends it.
    for (std::size_t i = 0; status.Ok() && i < source.levels.size(); ++i)
    {
        status = LevelToArgb(source.format, source.levels[i], argb);
        if (status.Ok())
        {
            status = LevelFromArgb(target, argb, result.levels[i]);
        }
    }
    if (status.Ok())
    {
        // Assigned only once every level has been converted; on failure `converted` keeps its old
        // contents.
        converted = std::move(result);
    }
    return status;
}

} // namespace d3dxtex
