/*
 * Holds the table of pixel formats the codecs know and does the size arithmetic built on it. A
 * caller looks up a format's layout, handles null for an unknown format, and passes the layout on
 * to get pitches and byte counts.
 */
#include "platform/d3dx9/TextureCodec/TextureFormatLayout.h"

#include <algorithm>
#include <iterator>

namespace d3dxtex
{

namespace
{

// Each entry gives the format, the bytes per unit and the unit's edge in pixels.
constexpr FormatLayout kLayouts[] = {
    {D3DFMT_R8G8B8, 3, 1},      {D3DFMT_A8R8G8B8, 4, 1},    {D3DFMT_X8R8G8B8, 4, 1},
    {D3DFMT_R5G6B5, 2, 1},      {D3DFMT_X1R5G5B5, 2, 1},    {D3DFMT_A1R5G5B5, 2, 1},
    {D3DFMT_A4R4G4B4, 2, 1},    {D3DFMT_X4R4G4B4, 2, 1},    {D3DFMT_A8, 1, 1},
    {D3DFMT_A2B10G10R10, 4, 1}, {D3DFMT_A8B8G8R8, 4, 1},    {D3DFMT_X8B8G8R8, 4, 1},
    {D3DFMT_G16R16, 4, 1},      {D3DFMT_A2R10G10B10, 4, 1}, {D3DFMT_A16B16G16R16, 8, 1},
    {D3DFMT_L8, 1, 1},          {D3DFMT_A8L8, 2, 1},        {D3DFMT_L16, 2, 1},
    {D3DFMT_R16F, 2, 1},        {D3DFMT_G16R16F, 4, 1},     {D3DFMT_A16B16G16R16F, 8, 1},
    {D3DFMT_R32F, 4, 1},        {D3DFMT_G32R32F, 8, 1},     {D3DFMT_A32B32G32R32F, 16, 1},
    {D3DFMT_DXT1, 8, 4},        {D3DFMT_DXT2, 16, 4},       {D3DFMT_DXT3, 16, 4},
    {D3DFMT_DXT4, 16, 4},       {D3DFMT_DXT5, 16, 4},
};

} // namespace

// The pointer refers to the static table, so it stays valid and must not be freed.
const FormatLayout* FindFormatLayout(D3DFORMAT format)
{
    const auto found = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                    [format](const FormatLayout& layout) { return layout.format == format; });
    return found == std::end(kLayouts) ? nullptr : &*found;
}

bool IsBlockCompressed(D3DFORMAT format)
{
    const FormatLayout* layout = FindFormatLayout(format);
    return layout != nullptr && layout->blockSize > 1;
}

LevelSize ComputeLevelSize(const FormatLayout& layout, UINT width, UINT height, UINT depth)
{
    const std::uint64_t block = layout.blockSize;
    LevelSize size{};
    // Rounds up to whole blocks: a DXT1 row 5 pixels wide takes (5 + 3) / 4 = 2 blocks, or 16
    // bytes. With a block size of 1 the width is unchanged.
    size.rowPitch = (std::uint64_t{width} + block - 1) / block * layout.blockBytes;
    size.rowCount = (std::uint64_t{height} + block - 1) / block;
    size.slicePitch = size.rowPitch * size.rowCount;
    size.totalBytes = size.slicePitch * depth;
    return size;
}

} // namespace d3dxtex
