/*
 * Translates between Direct3D 9 format numbers and the pixel-format block of a DDS header, in both
 * directions, from two constant tables. One table holds formats described by channel masks, the
 * other formats named by a FOURCC value. Reading and writing search the same tables, so a block
 * written for a listed format is recognised as that format again. A new format needs an entry in
 * exactly one table, with a description no other entry shares.
 */
#include "platform/d3dx9/TextureCodec/DdsFormatMap.h"

#include <algorithm>
#include <iterator>

namespace d3dxtex
{

namespace
{

struct MaskFormat
{
    D3DFORMAT format;
    DWORD flags; // DDPF_RGB, DDPF_LUMINANCE or DDPF_ALPHA, with DDPF_ALPHAPIXELS when there is alpha
    DWORD bitCount;
    // Masks apply to the texel read as a little-endian integer; a channel the format lacks has
    // mask 0.
    DWORD r, g, b, a;
};

// No two rows agree in kind, bit count and all four masks, so the order of the rows does not
// affect the result. L16 and A8L8 are both 16-bit luminance, for example, but differ in the red
// mask, 0xFFFF against 0xFF.
constexpr MaskFormat kMaskFormats[] = {
    {D3DFMT_A8R8G8B8, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {D3DFMT_X8R8G8B8, DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {D3DFMT_A8B8G8R8, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {D3DFMT_X8B8G8R8, DDPF_RGB, 32, 0xFF, 0xFF00, 0xFF0000, 0},
    {D3DFMT_A2B10G10R10, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000},
    {D3DFMT_A2R10G10B10, DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
    {D3DFMT_G16R16, DDPF_RGB, 32, 0xFFFF, 0xFFFF0000, 0, 0},
    {D3DFMT_R8G8B8, DDPF_RGB, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {D3DFMT_R5G6B5, DDPF_RGB, 16, 0xF800, 0x7E0, 0x1F, 0},
    {D3DFMT_A1R5G5B5, DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {D3DFMT_X1R5G5B5, DDPF_RGB, 16, 0x7C00, 0x3E0, 0x1F, 0},
    {D3DFMT_A4R4G4B4, DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0xF00, 0xF0, 0xF, 0xF000},
    {D3DFMT_X4R4G4B4, DDPF_RGB, 16, 0xF00, 0xF0, 0xF, 0},
    {D3DFMT_A8L8, DDPF_LUMINANCE | DDPF_ALPHAPIXELS, 16, 0xFF, 0, 0, 0xFF00},
    {D3DFMT_L16, DDPF_LUMINANCE, 16, 0xFFFF, 0, 0, 0},
    {D3DFMT_L8, DDPF_LUMINANCE, 8, 0xFF, 0, 0, 0},
    {D3DFMT_A8, DDPF_ALPHA, 8, 0, 0, 0, 0xFF},
};

// The DXT values are themselves four packed characters, while the others are small format numbers
// stored in the same field. Either way the enumerator equals the stored fourCC, so no separate
// code column is needed.
constexpr D3DFORMAT kFourCCFormats[] = {
    D3DFMT_DXT1,    D3DFMT_DXT2,          D3DFMT_DXT3,          D3DFMT_DXT4,
    D3DFMT_DXT5,    D3DFMT_R16F,          D3DFMT_G16R16F,       D3DFMT_R32F,
    D3DFMT_G32R32F, D3DFMT_A16B16G16R16F, D3DFMT_A32B32G32R32F, D3DFMT_A16B16G16R16,
};

// DDPF_ALPHAPIXELS is left out on purpose: whether there is alpha is decided by comparing the
// alpha masks in Matches.
constexpr DWORD kKindFlags = DDPF_RGB | DDPF_LUMINANCE | DDPF_ALPHA;

// With flags 0x40, 32 bits and the usual red, green and blue masks, a leftover alpha mask of
// 0xFF000000 is read as 0 and the block matches X8R8G8B8. With flags 0x41 the same mask counts and
// the block matches A8R8G8B8.
bool Matches(const MaskFormat& candidate, const DdsPixelFormat& pf)
{
    // An alpha mask counts only when the flags say the format has alpha.
    const DWORD alphaMask = (pf.flags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) != 0 ? pf.aBitMask : 0;
    return (pf.flags & kKindFlags) == (candidate.flags & kKindFlags) &&
           pf.rgbBitCount == candidate.bitCount && pf.rBitMask == candidate.r && pf.gBitMask == candidate.g &&
           pf.bBitMask == candidate.b && alphaMask == candidate.a;
}

} // namespace

D3DFORMAT FormatFromDdsPixelFormat(const DdsPixelFormat& pixelFormat)
{
    // The FOURCC flag takes precedence: once it is set the masks are not consulted, even if the
    // code is unknown.
    if ((pixelFormat.flags & DDPF_FOURCC) != 0)
    {
        const auto found = std::find(std::begin(kFourCCFormats), std::end(kFourCCFormats),
                                     static_cast<D3DFORMAT>(pixelFormat.fourCC));
        return found == std::end(kFourCCFormats) ? D3DFMT_UNKNOWN : *found;
    }
    const auto found =
        std::find_if(std::begin(kMaskFormats), std::end(kMaskFormats),
                     [&](const MaskFormat& candidate) { return Matches(candidate, pixelFormat); });
    return found == std::end(kMaskFormats) ? D3DFMT_UNKNOWN : found->format;
}

bool DdsPixelFormatFor(D3DFORMAT format, DdsPixelFormat& pixelFormat)
{
    if (std::find(std::begin(kFourCCFormats), std::end(kFourCCFormats), format) != std::end(kFourCCFormats))
    {
        // Starting from a fresh block drops whatever the caller had in it and restores the size
        // field to 32; bit count and masks stay 0 for FOURCC formats.
        pixelFormat = DdsPixelFormat{};
        pixelFormat.flags = DDPF_FOURCC;
        pixelFormat.fourCC = format;
        return true;
    }
    const auto found =
        std::find_if(std::begin(kMaskFormats), std::end(kMaskFormats),
                     [format](const MaskFormat& candidate) { return candidate.format == format; });
    if (found == std::end(kMaskFormats))
    {
        // The caller's block has not been touched at this point.
        return false;
    }
    pixelFormat = DdsPixelFormat{};
    pixelFormat.flags = found->flags;
    pixelFormat.rgbBitCount = found->bitCount;
    pixelFormat.rBitMask = found->r;
    pixelFormat.gBitMask = found->g;
    pixelFormat.bBitMask = found->b;
    pixelFormat.aBitMask = found->a;
    return true;
}

} // namespace d3dxtex
