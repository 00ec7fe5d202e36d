#pragma once

// Pixel work on images kept in memory: packing a colour or a depth value into a format, filling and
// copying rectangles, point-sampled stretching.

#include "platform/d3d9/D3D9Color.h"
#include "platform/d3d9/D3D9Formats.h"

namespace d3d9core
{

// One pixel of `format` holding `colour`; false for formats without a colour layout (compressed,
// depth). `pixel` receives up to 16 bytes.
bool PackColour(D3DFORMAT format, D3DCOLOR colour, BYTE* pixel, UINT& bytes);

// Writes depth and/or stencil (per the D3DCLEAR flags) into one pixel of a depth format, keeping the
// part that is not cleared.
void PackDepthStencil(D3DFORMAT format, DWORD clearFlags, float z, DWORD stencil, BYTE* pixel);

// Repeats one pixel of `pixelBytes` over the rectangle [left, right) x [top, bottom).
void FillPixels(BYTE* base, UINT pitch, UINT pixelBytes, LONG left, LONG top, LONG right, LONG bottom,
                const BYTE* pixel);

// Copies `rows` rows of `rowBytes` bytes between two images.
void CopyRows(const BYTE* source, UINT sourcePitch, BYTE* destination, UINT destinationPitch, UINT rowBytes,
              UINT rows);

// Point-sampled scaling copy between two rectangles of images of the same pixel size.
void StretchPixels(const BYTE* source, UINT sourcePitch, const RECT& sourceRect, BYTE* destination,
                   UINT destinationPitch, const RECT& destinationRect, UINT pixelBytes);

// IEEE half precision from a float (round to nearest even).
WORD FloatToHalf(float value);
float HalfToFloat(WORD half);

} // namespace d3d9core
