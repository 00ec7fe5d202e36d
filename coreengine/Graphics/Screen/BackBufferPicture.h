#pragma once

// The picture the device has drawn into its back buffer, read back for people to look at: tools that
// draw one frame and the game's scripted runs save it as a PNG file.

#include <cstdint>
#include <string>
#include <vector>

class CGraphicsDevice;

// The back buffer's pixels (the display mode's size), 0xFFRRGGBB top row first (its alpha is not part
// of the picture); false when it cannot be read.
bool ReadBackBufferPixels(CGraphicsDevice& device, unsigned& width, unsigned& height,
                          std::vector<std::uint32_t>& argb);
// Writes it as an opaque PNG file; false (with the reason printed) when the read-back or the file fails.
bool WriteBackBufferPng(CGraphicsDevice& device, const std::string& path);
