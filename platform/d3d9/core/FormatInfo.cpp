/*
 * Holds a constant table describing the surface formats and derives row sizes and row counts from
 * its entries. A caller looks an entry up by format and then passes it to the two size functions.
 * These serve plain and compressed layouts with one formula, because a plain pixel counts as a 1 x
 * 1 block.
 */
#include "platform/d3d9/core/FormatInfo.h"

#include <array>

namespace d3d9core
{
namespace
{
constexpr UINT kColour = kFormatTexture | kFormatRenderTarget | kFormatVolume;
constexpr UINT kSampled = kFormatTexture | kFormatVolume;
constexpr UINT kBlocks = kFormatTexture | kFormatCompressed;

constexpr std::array kFormats = {
    FormatInfo{D3DFMT_A8R8G8B8, 4, 1, kColour},
    FormatInfo{D3DFMT_X8R8G8B8, 4, 1, kColour},
    FormatInfo{D3DFMT_A8B8G8R8, 4, 1, kColour},
    FormatInfo{D3DFMT_X8B8G8R8, 4, 1, kColour},
    FormatInfo{D3DFMT_R5G6B5, 2, 1, kColour},
    FormatInfo{D3DFMT_X1R5G5B5, 2, 1, kColour},
    FormatInfo{D3DFMT_A1R5G5B5, 2, 1, kColour},
    FormatInfo{D3DFMT_A4R4G4B4, 2, 1, kColour},
    FormatInfo{D3DFMT_A8, 1, 1, kSampled},
    FormatInfo{D3DFMT_L8, 1, 1, kSampled},
    FormatInfo{D3DFMT_A8L8, 2, 1, kSampled},
    FormatInfo{D3DFMT_A2B10G10R10, 4, 1, kColour},
    FormatInfo{D3DFMT_G16R16, 4, 1, kColour},
    FormatInfo{D3DFMT_A16B16G16R16, 8, 1, kColour},
    FormatInfo{D3DFMT_R16F, 2, 1, kColour},
    FormatInfo{D3DFMT_G16R16F, 4, 1, kColour},
    FormatInfo{D3DFMT_A16B16G16R16F, 8, 1, kColour},
    FormatInfo{D3DFMT_R32F, 4, 1, kColour},
    FormatInfo{D3DFMT_G32R32F, 8, 1, kColour},
    FormatInfo{D3DFMT_A32B32G32R32F, 16, 1, kColour},
    FormatInfo{D3DFMT_DXT1, 8, 4, kBlocks},
    FormatInfo{D3DFMT_DXT2, 16, 4, kBlocks},
    FormatInfo{D3DFMT_DXT3, 16, 4, kBlocks},
    FormatInfo{D3DFMT_DXT4, 16, 4, kBlocks},
    FormatInfo{D3DFMT_DXT5, 16, 4, kBlocks},
    FormatInfo{D3DFMT_D16, 2, 1, kFormatDepthStencil},
    FormatInfo{D3DFMT_D24S8, 4, 1, kFormatDepthStencil | kFormatStencil},
    FormatInfo{D3DFMT_D24X8, 4, 1, kFormatDepthStencil},
    FormatInfo{D3DFMT_D32, 4, 1, kFormatDepthStencil},
};
} // namespace

// Linear search of the table; the pointer refers to static storage, so it stays valid and callers
// need not copy or free the entry.
const FormatInfo* FindFormat(D3DFORMAT format)
{
    for (const FormatInfo& info : kFormats)
    {
        if (info.format == format)
            return &info;
    }
    return nullptr;
}

// Rounds up to whole blocks before multiplying, so a partly covered block counts in full: a DXT1
// row 5 pixels wide takes (5 + 3) / 4 * 8 = 16 bytes. Plain rows get no padding.
UINT RowPitch(const FormatInfo& info, UINT width)
{
    return (width + info.blockSize - 1) / info.blockSize * info.blockBytes;
}

// A 4 x 4 block format of height 5 has (5 + 3) / 4 = 2 rows of blocks; with block size 1 the
// height comes back unchanged.
UINT RowCount(const FormatInfo& info, UINT height)
{
    return (height + info.blockSize - 1) / info.blockSize;
}

} // namespace d3d9core
