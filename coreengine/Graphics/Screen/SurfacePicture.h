#pragma once

// A render target or the back buffer read back into memory, for people and tests to look at.

#include <cstdint>
#include <vector>

class CGraphicsDevice;
struct IDirect3DSurface9;

// A picture read back from the device: 8 bits a channel, red, green, blue, alpha, top row first.
struct TSurfacePicture
{
    unsigned nWidth = 0;
    unsigned nHeight = 0;
    std::vector<std::uint8_t> rgba;
};

// Reads a render target or the back buffer (A8R8G8B8, X8R8G8B8, or A16B16G16R16 and its half-float
// form, whose channels are clamped to 0..1 and rounded to 8 bits); `bAlpha` false makes it opaque. False
// when the format is another or the read-back fails.
bool ReadSurfacePicture(CGraphicsDevice& device, IDirect3DSurface9* pSurface, bool bAlpha,
                        TSurfacePicture& picture);
// The device's back buffer, opaque (its alpha is not part of the picture).
bool ReadBackBufferPicture(CGraphicsDevice& device, TSurfacePicture& picture);
