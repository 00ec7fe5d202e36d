#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CGraphicsDevice;

// A small cross drawn over the picture at a pixel (x right, y down).
struct TPixelMark
{
    float x = 0.0f;
    float y = 0.0f;
};

// The back buffer's pixels, RGBA rows from the top, opaque.
struct TBackBufferPicture
{
    unsigned nWidth = 0;
    unsigned nHeight = 0;
    std::vector<std::uint8_t> rgba;
};

// Reads the device's back buffer; false (with the reason printed) when it cannot be read.
bool ReadBackBuffer(CGraphicsDevice& device, TBackBufferPicture& picture);
// Reads the device's back buffer (the display mode's size) and writes it as an 8-bit RGB PNG, opaque,
// with the marks drawn over it; false (with the reason printed) when the read-back or the file fails.
bool WriteBackBufferPng(CGraphicsDevice& device, const std::string& path,
                        const std::vector<TPixelMark>& marks = {});
