#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CGraphicsDevice;
class CLevelShotSession;
struct IDirect3DSurface9;

// A picture read back from the device: 8 bits a channel, red, green, blue, alpha.
struct TLevelPicture
{
    unsigned nWidth = 0;
    unsigned nHeight = 0;
    std::vector<std::uint8_t> rgba;
};

// Reads a render target or the back buffer (A8R8G8B8, X8R8G8B8, or A16B16G16R16 and its half-float
// form, whose channels are clamped to 0..1 and rounded to 8 bits); `bAlpha` false makes it opaque. False when
// the format is another or the read-back fails.
bool ReadSurfacePicture(CGraphicsDevice& device, IDirect3DSurface9* pSurface, bool bAlpha,
                        TLevelPicture& picture);

bool WritePicturePng(const TLevelPicture& picture, const std::string& path);

// A small cross drawn over the picture at a pixel (x right, y down).
struct TPixelMark
{
    float x = 0.0f;
    float y = 0.0f;
};

// Reads the device's back buffer, opaque; false (with the reason printed) when it cannot be read.
bool ReadBackBuffer(CGraphicsDevice& device, TLevelPicture& picture);
// Reads the device's back buffer (the display mode's size) and writes it as an 8-bit RGB PNG, opaque,
// with the marks drawn over it; false (with the reason printed) when the read-back or the file fails.
// A picture without marks is the engine's WriteBackBufferPng.
bool WriteMarkedBackBufferPng(CGraphicsDevice& device, const std::string& path,
                              const std::vector<TPixelMark>& marks);

// The images a frame leaves behind, one per pass, by name: the bodies' shadow and paint masks, the
// blurred glow the final image adds, the liquid's height map, the scene copy the main layer pass
// writes, the scene before the final image (with post-processing) and the picture on screen.
struct TPassPicture
{
    std::string name;
    TLevelPicture picture;
};
bool ReadPassPictures(CLevelShotSession& session, std::vector<TPassPicture>& pictures);
