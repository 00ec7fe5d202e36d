#pragma once

// The few calls of stb_image and stb_image_write the codecs use, behind names of our own: the library
// is compiled privately (static linkage) into StbBackend.cpp, so no other copy of it in a program can
// clash with ours. Only JPEG, PNG and TGA are compiled in.

#include <cstdint>
#include <vector>

namespace d3dxtex::stbbackend
{

enum class StbFormat
{
    Jpeg,
    Png,
    Tga
};

// Width, height and channel count of a file read as the given format only, without decoding it.
bool Info(StbFormat format, const std::uint8_t* data, int size, int& width, int& height, int& channels);

// Decodes to 8-bit RGBA, four bytes per pixel, rows top first; empty on failure. stb picks the reader
// by signature itself: callers pass only files whose format they have established and checked.
std::vector<std::uint8_t> LoadRgba(const std::uint8_t* data, int size, int& width, int& height);

// Why the last decode on this thread failed.
const char* FailureReason();

// Encoders of `channels`-byte pixels (3 RGB or 4 RGBA), rows top first, tightly packed.
bool WriteTga(std::vector<std::uint8_t>& file, int width, int height, int channels,
              const std::uint8_t* pixels);
bool WritePng(std::vector<std::uint8_t>& file, int width, int height, int channels,
              const std::uint8_t* pixels);
bool WriteJpg(std::vector<std::uint8_t>& file, int width, int height, int channels,
              const std::uint8_t* pixels, int quality);

} // namespace d3dxtex::stbbackend
