#pragma once

// What the stand-in knows about each surface format it supports: the memory layout Direct3D gives it
// (bytes per pixel, or per 4 x 4 block for the compressed ones) and what it may be used for.

#include "platform/d3d9/D3D9Formats.h"

namespace d3d9core
{

enum FormatCaps : UINT
{
    kFormatTexture = 1u << 0,
    kFormatRenderTarget = 1u << 1,
    kFormatDepthStencil = 1u << 2,
    kFormatVolume = 1u << 3,
    kFormatStencil = 1u << 4,
    kFormatCompressed = 1u << 5
};

struct FormatInfo
{
    D3DFORMAT format;
    UINT blockBytes; // bytes of one pixel, or of one block
    UINT blockSize;  // 1, or 4 for block-compressed formats
    UINT caps;       // FormatCaps
};

// Null for a format the stand-in does not support.
const FormatInfo* FindFormat(D3DFORMAT format);

// Bytes of one row of pixels (of blocks) of a level that is `width` pixels wide, and its row count.
UINT RowPitch(const FormatInfo& info, UINT width);
UINT RowCount(const FormatInfo& info, UINT height);

} // namespace d3d9core
